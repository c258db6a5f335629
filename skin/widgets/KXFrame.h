#pragma once
// The frame base the screens are assembled from: a container built in code (no form resource
// stands behind it), embedded in a form or another frame.

#include <QWidget>

namespace orv {

class TKXCustomFrame : public QWidget
{
public:
    explicit TKXCustomFrame(QWidget* AParent = nullptr);
    // Frames are built in code: none loads a resource, and each starts at 320 x 240.
    virtual bool ChargerRessource() { return false; }
};

class TKXFrame : public TKXCustomFrame
{
public:
    using TKXCustomFrame::TKXCustomFrame;
};

} // namespace orv
