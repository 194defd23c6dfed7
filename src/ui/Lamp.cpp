/*
 * Paints a filled circle with a black outline. SetColor schedules a repaint only when the colour
 * actually changes.
 */
#include "ui/Lamp.h"

#include <QPainter>

namespace bldcfg {

Lamp::Lamp(QWidget* parent) : QWidget(parent) {}

void Lamp::SetColor(const QColor& color) {
    if (color == color_) return;
    color_ = color;
    update();
}

void Lamp::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(color_);
    // Inset by half a pixel so the antialiased one-pixel outline falls inside the widget and is
    // not clipped.
    painter.drawEllipse(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

}  // namespace bldcfg
