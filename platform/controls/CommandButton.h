#pragma once

#include <QPushButton>

namespace orvinta {

// A command button: its caption wraps onto further lines when it is wider than the
// button, as buttons of small fixed size need. It is never a window's default button;
// Enter presses it while it has the focus, in whatever window it stands.
class CommandButton : public QPushButton {
    Q_OBJECT
public:
    explicit CommandButton(const QString& caption, QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace orvinta
