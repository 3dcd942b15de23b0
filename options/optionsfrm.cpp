#include "options/optionsfrm.h"

#include "main/SettingsKeys.h"
#include "platform/Attempt.h"
#include "platform/Conversions.h"
#include "platform/Handler.h"

namespace orvinta {

optionsfrm::optionsfrm(LoadedForms& loadedForms, Platform& platform) : FormOf(loadedForms), platform_(platform) {}

std::unique_ptr<QWidget> optionsfrm::Design()
{
    auto window = std::make_unique<optionsfrmWindow>(platform_.drives);
    OnEvent(window->Command1, &QPushButton::clicked, [this] { Command1_Click(); });
    OnEvent(window->Drive1, &DriveList::Change, [this] { Drive1_Change(); });
    return window;
}

// Apply: the first failing step ends it, so a refused write leaves the dialog open.
void optionsfrm::Command1_Click()
{
    optionsfrmWindow& controls = Controls();
    platform_.settings.WriteSetting(kApplication, kSection, kDirectoryKey, controls.Dir1->Path());
    platform_.settings.WriteSetting(kApplication, kSection, kPreviewKey, QString::number(controls.Check1->Value()));
    platform_.forms.UnloadWindow(*this);
}

// A drive that is not ready leaves the folder list where it was.
void optionsfrm::Drive1_Change()
{
    Attempt([this] { Controls().Dir1->SetPath(Controls().Drive1->Drive()); });
}

// Each step that fails leaves its control as designed and the next step runs.
void optionsfrm::Form_Load()
{
    Attempt([this] { Controls().Dir1->SetPath(platform_.settings.ReadSetting(kApplication, kSection, kDirectoryKey)); });
    Attempt([this] {
        Controls().Check1->SetValue(TextToInteger16(platform_.settings.ReadSetting(kApplication, kSection, kPreviewKey)));
    });
}

}  // namespace orvinta
