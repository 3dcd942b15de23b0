/*
 * This test opens the About box through the real Linux platform and a real Qt message box. Because
 * the box blocks its caller, a timer running in the box's own event loop copies what it shows and
 * then accepts it, and the checks follow once the menu action has returned.
 */
#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "platform/linux/LinuxPlatform.h"
#include "preview/previewfrm.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace orvinta::test {
namespace {

// Holds copies, because the box itself may be gone by the time the checks run.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
    QString button;
};

// Help > About with the real runtime: the box is modal, so it is read and closed from inside.
TEST(AboutBoxOnXvfbTest, ShowsThreeLinesWithTheInformationIconAndOnlyOk)
{
    LinuxPlatform platform;
    LoadedForms loadedForms{[] {}};
    previewfrm preview{loadedForms, platform.Services()};
    optionsfrm options{loadedForms, platform.Services()};
    mainfrm main{loadedForms, platform.Services(), preview, options};
    platform.Services().forms.ShowModeless(main);

    std::optional<SeenBox> seen;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // The timer may fire before the box is up; the cast of a null or different widget gives
        // null, and the next tick tries again.
        if (box == nullptr) return;
        seen = SeenBox{box->windowTitle(), box->text(), box->icon(), box->buttons().size(),
                       box->buttons().isEmpty() ? QString() : box->buttons().front()->text()};
        box->accept();
    });
    // Must start before the trigger below, which doesn't return until the box is closed.
    poll.start(20);
    main.Controls().about->trigger();
    poll.stop();

    ASSERT_TRUE(seen.has_value());
    EXPECT_EQ(seen->title, QStringLiteral("Orvinta"));
    EXPECT_EQ(seen->text, QStringLiteral("Orvinta Tool\nCreated by Quenrick\nhttp://www.quenrick.example"));
    EXPECT_EQ(seen->icon, QMessageBox::Information);
    EXPECT_EQ(seen->buttons, 1);
    // Qt may mark the shortcut letter with an ampersand, so "&OK" counts as "OK".
    EXPECT_EQ(seen->button.remove(QLatin1Char('&')), QStringLiteral("OK"));
    EXPECT_TRUE(main.IsLoaded());
}

}  // namespace
}  // namespace orvinta::test
