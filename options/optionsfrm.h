#pragma once

#include "options/optionsfrmWindow.h"
#include "platform/Form.h"
#include "platform/Platform.h"

namespace orvinta {

// The options dialog: the save folder and the preview switch.
class optionsfrm : public FormOf<optionsfrmWindow> {
public:
    optionsfrm(LoadedForms& loadedForms, Platform& platform);

    const char* Name() const override { return "optionsfrm"; }

    void Command1_Click();
    void Drive1_Change();
    void Form_Load() override;

protected:
    std::unique_ptr<QWidget> Design() override;

private:
    Platform& platform_;
};

}  // namespace orvinta
