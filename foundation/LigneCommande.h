#pragma once
// The program's command line (a "--" separates the program's own parameters from debugging
// ones), other programs run with an argument list and a bounded wait, the volume that holds a
// path, and whether the internal-use menu is shown.

#include "foundation/ClasseFinalisable.h"

#include <QString>
#include <QStringList>
#include <cstdint>

namespace orv {

class TCmdLine : public TClasseNonInstanciable
{
public:
    // The parameters before the first "--".
    static int32_t ParamCount();
    // Parameter AIndex (0: the program); empty beyond ParamCount.
    static QString ParamStr(int32_t AIndex);
    // Parameter AIndex is "-" or "/" followed by aCommutateur (exact case).
    static bool IemeParametreEst(int32_t AIndex, const QString& aCommutateur);
    // Whether one of the program's own parameters is the switch; aValeur: the parameter after
    // the first such, empty when it is the last.
    static bool ValeurParam(const QString& aCommutateur, QString& aValeur);
    // The parameters after the first "--".
    static QStringList ParamsDbg();
};

// A wait display: shown while another program runs, given a step at each turn of the wait.
struct IAttenteProgramme
{
    virtual void SetActif(bool AActif) = 0;
    // One step of waiting: let the interface breathe.
    virtual void Patienter() = 0;

protected:
    ~IAttenteProgramme() = default;
};

// Runs AFichier with AParametres as its arguments (no shell: nothing in them is expanded) in
// ARepertoire (the current folder when empty). With a wait display: waits, giving it a step at
// each turn, until the program ends (True) or ADelai milliseconds have passed (0: no limit),
// when it is killed (False). Without one: waits at most ADelai milliseconds and answers whether
// it ended; a program still running is left to run. False when it cannot be started, and for the
// verb "runas": a program is never run with more rights than ours.
bool ExecuterProgramme(const QString& AFichier, const QStringList& AParametres, const QString& ARepertoire,
                       uint32_t ADelai, IAttenteProgramme* AAttente, const QString& AVerbe = QString());
// Opens the folder in the desktop's file manager.
void OuvrirDansExplorateur(const QString& AChemin);

class TKXPartition : public TClasseNonInstanciable
{
public:
    // An identifier of the file system that holds the path when it is on a fixed disk; 0
    // otherwise or for an empty path.
    static uint32_t GetVolumeInformation(const QString& APartionName);
    // Any other kind than a fixed disk counts as remote; an empty path does not.
    static bool EstDisqueDistant(const QString& APartionName);
};

class TMenuTramontis : public TClasseNonInstanciable
{
public:
    // True when the common option VerifRegistreMenuTramontis is off; otherwise only when the
    // machine's value "MenuTramontis" of "Software\Tramontis\UsageInterne\" is "1".
    static bool EstVisible();
};

} // namespace orv
