/*
 * Turns the layout table's rows into Qt widgets. BuildControls walks the rows in order, finds each
 * row's parent among the group boxes made so far, and hands the row to MakeControl. MakeControl
 * lets MakeBare pick and set up the widget class for the row's kind. It then applies the object
 * name, an optional pixel-sized font, an optional colour on the palette role that ColouredRole
 * picks, and the geometry. Texts are translated in the caller's context, so a fixed text with no
 * catalogue entry shows its source. A group must come before its children in the table, or the
 * build throws std::logic_error.
 */
#include "ui/PlacedControls.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>

#include "ui/DropDownList.h"
#include "ui/Lamp.h"

namespace bldcfg {
namespace {

// A count of -1 asks for no numerus form. From 0, the count fills %n even when there is no
// translation; for example, count 2 with "%n对极" gives "2对极".
QString Text(const ControlText& text, const char* context) {
    // A fixed text has no translation: translate() hands back its source.
    return QCoreApplication::translate(context, text.source, nullptr, text.count);
}

// Each item is translated on its own and keeps the row's order, so a polarity list's index 0 is
// the row's first item.
QStringList Items(const PlacedControl& row, const char* context) {
    QStringList items;
    for (const ControlText& item : row.items) items << Text(item, context);
    return items;
}

// Inherited yields a default QFont, but MakeControl never asks for it, so such a control keeps its
// parent's font.
QFont FontOf(ControlFont font) {
    switch (font) {
        case ControlFont::SongTi: return PixelFont(QStringLiteral("宋体"), 13);
        case ControlFont::SansSerif13: return PixelFont(QStringLiteral("MS Sans Serif"), 13);
        case ControlFont::SansSerif16: return PixelFont(QStringLiteral("MS Sans Serif"), 16);
        case ControlFont::Inherited: break;
    }
    return {};
}

// Highlight reads the parent's palette, so a value label takes the light colour of the group box
// it sits in. The other colours are fixed RGB values, and Inherited yields an invalid QColor that
// MakeControl never uses.
QColor ColourOf(ControlColour colour, const QWidget* parent) {
    switch (colour) {
        case ControlColour::Cream: return {255, 251, 240};
        case ControlColour::White: return Qt::white;
        case ControlColour::Highlight: return parent->palette().color(QPalette::Light);
        case ControlColour::Navy: return {0, 0, 128};
        case ControlColour::Red: return {255, 0, 0};
        case ControlColour::Inherited: break;
    }
    return {};
}

// The palette role a row's colour paints.
QPalette::ColorRole ColouredRole(ControlKind kind) {
    // A value label's colour is its background, which it fills itself. A button's colour is its
    // text, and every other kind colours its foreground text.
    switch (kind) {
        case ControlKind::ValueLabel: return QPalette::Window;
        case ControlKind::Button: return QPalette::ButtonText;
        default: return QPalette::WindowText;
    }
}

// A row without a text source gets an empty string instead of a translation.
QWidget* MakeBare(const PlacedControl& row, QWidget* parent, const char* context, const PortScan& scanPorts) {
    const QString text = row.text.source ? Text(row.text, context) : QString();
    switch (row.kind) {
        case ControlKind::Group: return new QGroupBox(text, parent);
        case ControlKind::Caption:
        case ControlKind::ValueLabel: {
            auto* label = new QLabel(text, parent);
            label->setTextFormat(Qt::PlainText);
            // Only value labels fill their background, so the Window colour set later shows behind
            // the text at the top-left of their fixed rectangle.
            if (row.kind == ControlKind::ValueLabel) {
                label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                label->setAutoFillBackground(true);
            }
            return label;
        }
        case ControlKind::Edit: return new QLineEdit(text, parent);
        case ControlKind::Button: return new QPushButton(text, parent);
        case ControlKind::TextList:
        case ControlKind::PolarityList: {
            auto* list = new DropDownList(parent);
            list->addItems(Items(row, context));
            // A text list shows the row's text with no current item, while a polarity list starts
            // on its first item.
            if (row.kind == ControlKind::TextList)
                list->ShowUnselectedText(text);
            else
                list->setCurrentIndex(0);
            return list;
        }
        // The port list gets no items here; PortBox fills it when it rescans, for example when the
        // drop-down opens.
        case ControlKind::PortList: return new PortBox(scanPorts, parent);
        case ControlKind::Lamp: return new Lamp(parent);
        case ControlKind::ProgressGauge: {
            auto* gauge = new QProgressBar(parent);
            gauge->setRange(0, 100);
            gauge->setValue(0);
            // Shows the value as a percentage of the 0 to 100 range, so 42 reads "42%".
            gauge->setFormat(QStringLiteral("%p%"));
            gauge->setAlignment(Qt::AlignCenter);
            return gauge;
        }
        case ControlKind::TextLog: return new QPlainTextEdit(text, parent);
    }
    // Reached only for a value outside the enumeration, since every listed kind returns above.
    throw std::logic_error("unknown kind of control");
}

}  // namespace

QFont PixelFont(const QString& family, int pixels) {
    QFont font(family);
    font.setPixelSize(pixels);
    return font;
}

QWidget* MakeControl(const PlacedControl& row, QWidget* parent, const char* context, const PortScan& scanPorts) {
    QWidget* control = MakeBare(row, parent, context, scanPorts);
    control->setObjectName(QString::fromLatin1(row.name));
    if (row.font != ControlFont::Inherited) control->setFont(FontOf(row.font));
    if (row.colour != ControlColour::Inherited) {
        // The colour goes onto a copy of the control's own palette, so every other role keeps what
        // it inherited.
        QPalette palette = control->palette();
        palette.setColor(ColouredRole(row.kind), ColourOf(row.colour, parent));
        control->setPalette(palette);
    }
    // A caption's 0 x 0 size is ignored: it is moved to its corner and then sized to its text.
    // This comes after setFont, so the text is measured in the row's font.
    if (row.kind == ControlKind::Caption) {
        control->move(row.geometry.topLeft());
        control->adjustSize();
    } else {
        control->setGeometry(row.geometry);
    }
    return control;
}

void BuildControls(QWidget* page, const std::vector<PlacedControl>& layout, const char* context,
                   const PortScan& scanPorts) {
    // Groups are looked up only among rows already built, so the table's order is also the order
    // of creation, stacking and Tab.
    QHash<QLatin1String, QWidget*> groups;
    for (const PlacedControl& row : layout) {
        QWidget* parent = row.group ? groups.value(QLatin1String(row.group)) : page;
        // A group name that no earlier row defined is a table error and stops the build.
        if (!parent) throw std::logic_error(std::string("no group named ") + row.group + " before " + row.name);
        QWidget* control = MakeControl(row, parent, context, scanPorts);
        // Only groups are registered; a later group with the same name replaces the earlier one in
        // the hash.
        if (row.kind == ControlKind::Group) groups.insert(QLatin1String(row.name), control);
    }
}

}  // namespace bldcfg
