#pragma once
// A small circular lamp with a settable fill colour and a black outline.

#include <QColor>
#include <QWidget>

namespace bldcfg {

class Lamp : public QWidget {
public:
    explicit Lamp(QWidget* parent = nullptr);
    void SetColor(const QColor& color);
    QColor Color() const { return color_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor color_ = Qt::white;
};

}  // namespace bldcfg
