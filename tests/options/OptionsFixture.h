#pragma once

#include "main/mainfrm.h"
#include "options/optionsfrm.h"
#include "preview/previewfrm.h"
#include "tests/support/FakePlatform.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace orvinta::test {

// Drives as a test of the drive list gives them.
class FakeDrives : public DriveSource {
public:
    std::vector<QString> drives{QStringLiteral("/")};

    std::vector<QString> Drives() override { return drives; }
};

// A temporary folder tree: shots/, other/ with the subfolders one/ and two/.
class FolderTree {
public:
    FolderTree()
    {
        for (const char* folder : {"shots", "other/one", "other/two"}) QDir(root_.path()).mkpath(folder);
    }

    QString Root() const { return QDir::cleanPath(root_.path()); }
    QString operator[](const char* relative) const { return Root() + QLatin1Char('/') + relative; }

private:
    QTemporaryDir root_;
};

// A click on the box's indicator, as a user ticks it.
inline void ClickBox(QCheckBox& box)
{
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(6, box.height() / 2));
}

// The process's current folder as the folder list gives it.
inline QString CurrentFolder()
{
    return QDir::cleanPath(QDir::currentPath());
}

// The three windows on the fake platform with the main window loaded, the options
// dialog on drives of the test's choosing, and "Directory" naming an existing folder.
class OptionsTest : public ::testing::Test {
protected:
    OptionsTest()
    {
        fake.settings[QStringLiteral("Directory")] = folders["shots"];
        fake.settings[QStringLiteral("Preview")] = QStringLiteral("1");
        fake.ShowModeless(main);
        fake.ClearCalls();
    }

    // File > Options on the main window.
    optionsfrmWindow& Open()
    {
        main.Controls().options->trigger();
        return options.Controls();
    }

    QString Stored(const char* key) { return fake.settings[QString::fromLatin1(key)]; }

    FolderTree folders;
    FakePlatform fake;
    previewfrm preview{fake.loadedForms, fake.Services()};
    optionsfrm options{fake.loadedForms, fake.Services()};
    mainfrm main{fake.loadedForms, fake.Services(), preview, options};
};

}  // namespace orvinta::test
