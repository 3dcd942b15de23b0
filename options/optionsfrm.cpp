#include "options/optionsfrm.h"

namespace orvinta {

optionsfrm::optionsfrm(LoadedForms& loadedForms, Platform& platform) : FormOf(loadedForms), platform_(platform) {}

std::unique_ptr<QWidget> optionsfrm::Design()
{
    return std::make_unique<optionsfrmWindow>();
}

void optionsfrm::Form_Load()
{
}

}  // namespace orvinta
