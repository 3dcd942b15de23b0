#pragma once

#include <QWidget>

namespace orvinta {

// The options dialog in its design state.
class optionsfrmWindow : public QWidget {
    Q_OBJECT
public:
    optionsfrmWindow();
};

}  // namespace orvinta
