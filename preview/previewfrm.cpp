#include "preview/previewfrm.h"

namespace orvinta {

previewfrm::previewfrm(LoadedForms& loadedForms, Platform& platform) : FormOf(loadedForms), platform_(platform) {}

std::unique_ptr<QWidget> previewfrm::Design()
{
    return std::make_unique<previewfrmWindow>();
}

void previewfrm::Form_Load()
{
}

}  // namespace orvinta
