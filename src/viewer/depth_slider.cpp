#include "depth_slider.h"

#include <QKeyEvent>

DepthSlider::DepthSlider(QWidget *parent) : QSlider(Qt::Horizontal, parent) {}

// Up and Page Up move the thumb towards the left end, the greater depths, like Left; Down
// and Page Down towards the right end. A plain slider moves it the other way for them.
void DepthSlider::keyPressEvent(QKeyEvent *event)
{
    SliderAction action = SliderNoAction;
    switch (event->key()) {
    case Qt::Key_Up:
        action = SliderSingleStepSub;
        break;
    case Qt::Key_Down:
        action = SliderSingleStepAdd;
        break;
    case Qt::Key_PageUp:
        action = SliderPageStepSub;
        break;
    case Qt::Key_PageDown:
        action = SliderPageStepAdd;
        break;
    default:
        QSlider::keyPressEvent(event);
        return;
    }
    triggerAction(action);
    event->accept();
}
