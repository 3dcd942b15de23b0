#include "platform/linux/PrintKeyState.h"

namespace orvinta {

std::int16_t PrintKeyState::Read()
{
    return 0;
}

}  // namespace orvinta
