#pragma once
// Running a processing while a wait message shows: a process-wide hook that the graphical set-up
// may replace (the skinned wait form), whose default is a plain "Patientez" window. The window
// always goes, and the other windows come back, even when the processing raises; the exception
// then goes on to the caller.

#include "skin/model/ReglesPatience.h"

#include <QLabel>
#include <QWidget>
#include <functional>

namespace orv {

class TPatienter : public QWidget
{
public:
    explicit TPatienter(const QString& ATexte, QWidget* AParent = nullptr);
    ~TPatienter() override;
    QLabel* Image1() const { return FImage1; }
    QLabel* Texte() const { return FTexte; }

protected:
    void showEvent(QShowEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;

private:
    QLabel* FImage1;
    QLabel* FTexte;
    TListeFenetresDesactivees FFenetresDesactivees;
};

using TExecuterAvecPatience = std::function<void(const QString& AMessage, const std::function<void()>& ATraitement)>;

// Runs ATraitement while AMessage shows, through the hook.
void ExecuterAvecPatience(const QString& AMessage, const std::function<void()>& ATraitement);
// Installs a hook (none: the default again); answers the one it replaces.
TExecuterAvecPatience DefinirExecuterAvecPatience(TExecuterAvecPatience AHook);
// The default: the plain window.
void ExecuterAvecPatienceDefaut(const QString& AMessage, const std::function<void()>& ATraitement);

} // namespace orv
