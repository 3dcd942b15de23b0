#pragma once

#include "main/mainfrmWindow.h"
#include "platform/Form.h"
#include "platform/Platform.h"
#include "platform/VbBoolean.h"

namespace orvinta {

class previewfrm;
class optionsfrm;

// The main window: start-up, the capture cycle and the watcher.
class mainfrm : public FormOf<mainfrmWindow> {
public:
    mainfrm(LoadedForms& loadedForms, Platform& platform, previewfrm& preview, optionsfrm& options);

    const char* Name() const override { return "mainfrm"; }
    QWidget& ClientArea() override { return *Controls().client; }

    // True while no capture is under way.
    VbBoolean DoneSS = vbFalse;

    void TakeScreenshot();

    void about_Click();
    void Command1_Click();
    void exit_Click();
    void Form_Load() override;
    void options_Click();
    void Timer1_Timer();

protected:
    std::unique_ptr<QWidget> Design() override;

private:
    bool PreviewIsOn();
    void SaveCapture();

    Platform& platform_;
    previewfrm& preview_;
    optionsfrm& options_;
};

}  // namespace orvinta
