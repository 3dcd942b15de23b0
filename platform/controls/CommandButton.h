#pragma once

#include <QPushButton>

namespace orvinta {

// A push button whose caption wraps onto further lines when it is wider than the button,
// as command buttons of small fixed size need.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvinta
