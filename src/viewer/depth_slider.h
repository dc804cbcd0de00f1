// The depth slider: a horizontal slider whose keys step it as a desktop trackbar's do.
#ifndef GELVANE_VIEWER_DEPTH_SLIDER_H
#define GELVANE_VIEWER_DEPTH_SLIDER_H

#include <QSlider>

class DepthSlider : public QSlider
{
    Q_OBJECT

  public:
    explicit DepthSlider(QWidget *parent);

  protected:
    void keyPressEvent(QKeyEvent *event) override;
};

#endif
