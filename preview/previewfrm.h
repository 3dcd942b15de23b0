#pragma once

#include "platform/Form.h"
#include "platform/Platform.h"
#include "preview/previewfrmWindow.h"

namespace orvinta {

// The topmost preview of the latest capture; it places itself at each load.
class previewfrm : public FormOf<previewfrmWindow> {
public:
    previewfrm(LoadedForms& loadedForms, Platform& platform);

    const char* Name() const override { return "previewfrm"; }

    void Form_Load() override;

protected:
    std::unique_ptr<QWidget> Design() override;

private:
    Platform& platform_;
};

}  // namespace orvinta
