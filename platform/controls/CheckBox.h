#pragma once

#include <QCheckBox>

namespace orvinta {

// A check box whose value is 0 unchecked, 1 checked or 2 grayed. The grayed state
// is set by the program; a click of the user only ticks or unticks the box.
class CheckBox : public QCheckBox {
    Q_OBJECT
public:
    explicit CheckBox(const QString& caption, QWidget* parent = nullptr);

    int Value() const;
    // Throws PlatformError for any value but 0, 1 and 2, leaving the box as it was.
    void SetValue(int value);

protected:
    void nextCheckState() override;
};

}  // namespace orvinta
