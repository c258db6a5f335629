#pragma once
// The standard import fields (text with bounds, default and trimming; telephone number) and the
// validation exceptions they raise, each with the solution the dry run shows.

#include "importexport/ImportExportGenerique.h"

namespace orv {

// AValeur without the blanks and control characters around it, as a trimmed text field takes it;
// with AAutresEspaces, also without the other spaces (a no-break space among them) and the
// invisible characters (a zero-width space among them), which a directory's own matching takes
// for blanks or for nothing.
QString SansBlancsAutour(const QString& AValeur, bool AAutresEspaces = false);

ORV_RESOURCESTRING(ImportExportChampsStd_RS_ChaineTropLongue,
                   u"La valeur \"%s\" est trop longue (%d caractères maximum)")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_ChaineTropCourte,
                   u"La valeur \"%s\" n'est pas assez longue (%d caractères minimum)")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_DureeIncorrecte,
                   u"La valeur %s ne peut être convertie en durée.%sExemples corrects : 1%s15 pour 75 minutes ou 1%s25 "
                   u"pour 85 minutes.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_HorsBornes, u"La valeur est hors bornes.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_HorsBornesMinMax,
                   u"Elle doit être supérieure ou égale à %s et inférieure ou égale à %s.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_HorsBornesMin, u"Elle doit être supérieure ou égale à %s.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_HorsBornesMax, u"Elle doit être inférieure ou égale à %s.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_MultiplePasHoraire, u"La durée doit être un multiple du pas horaire %s")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_Enumere,
                   u"La valeur doit appartenir à la liste de valeurs suivantes : %s %s")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_ChampObligatoireVide, u"Le champ obligatoire \"%s\" est vide")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_ChampVide,
                   u"Le champ %s est vide et sera remplacé par la valeur par défaut")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_Trim,
                   u"Les espaces présents au début ou à la fin de la valeur seront supprimés.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_CaractereControle,
                   u"La valeur contient un caractère de contrôle (code %d), qui ne peut être enregistré.")
ORV_RESOURCESTRING(ImportExportChampsStd_RS_CaractereIncorrect,
                   u"Les caractères non numériques de la valeur \"%s\" seront supprimés.")

// The base of the validation exceptions.
class EExceptionImportStatut : public EExceptionImportExport
{
    ORV_CLASSE(EExceptionImportStatut, EExceptionImportExport)
public:
    EExceptionImportStatut(TypeSolutionErreurImportation ASolution, const QString& AValeur, const QString& AMessage)
        : EExceptionImportExport(AMessage), FSolution(ASolution), FValeur(AValeur)
    {}
    TypeSolutionErreurImportation FSolution;
    QString FValeur;
};

#define ORV_EXCEPTION_STATUT(Nom)                                                                                      \
    class Nom : public EExceptionImportStatut                                                                          \
    {                                                                                                                  \
        ORV_CLASSE(Nom, EExceptionImportStatut)                                                                        \
    public:                                                                                                            \
        using EExceptionImportStatut::EExceptionImportStatut;                                                          \
    };

ORV_EXCEPTION_STATUT(EExceptionImportExportTrim)
ORV_EXCEPTION_STATUT(EExceptionImportExportChaineObligatoireVide)
ORV_EXCEPTION_STATUT(EExceptionImportExportChaineVide)
ORV_EXCEPTION_STATUT(EExceptionImportExportCaractereIncorrect)
ORV_EXCEPTION_STATUT(EExceptionImportExportFormatDate)
ORV_EXCEPTION_STATUT(EExceptionImportExportFormatTime)
ORV_EXCEPTION_STATUT(EExceptionImportExportFormatEntier)
ORV_EXCEPTION_STATUT(EExceptionImportExportFormatDouble)

class EExceptionImportExportChaineTropLongue : public EExceptionImportStatut
{
    ORV_CLASSE(EExceptionImportExportChaineTropLongue, EExceptionImportStatut)
public:
    EExceptionImportExportChaineTropLongue(TypeSolutionErreurImportation ASolution, int32_t ALongueurMax,
                                           const QString& AValeur);
    int32_t FLongueurMax;
};

class EExceptionImportExportChaineTropCourte : public EExceptionImportStatut
{
    ORV_CLASSE(EExceptionImportExportChaineTropCourte, EExceptionImportStatut)
public:
    EExceptionImportExportChaineTropCourte(TypeSolutionErreurImportation ASolution, int32_t ALongueurMin,
                                           const QString& AValeur);
    int32_t FLongueurMin;
};

class EExceptionImportExportDureeIncorrecte : public EExceptionImportStatut
{
    ORV_CLASSE(EExceptionImportExportDureeIncorrecte, EExceptionImportStatut)
public:
    EExceptionImportExportDureeIncorrecte(TypeSolutionErreurImportation ASolution, const QString& AVal);
};

class EExceptionImportExportHorsBornes : public EExceptionImportStatut
{
    ORV_CLASSE(EExceptionImportExportHorsBornes, EExceptionImportStatut)
public:
    EExceptionImportExportHorsBornes(TypeSolutionErreurImportation ASolution, const QString& AValMin,
                                     const QString& AValMax, const QString& AValReelle);
    QString FValMax;
    QString FValMin;
};

class EExceptionImportExportDureeMultiplePasHoraire : public EExceptionImportStatut
{
    ORV_CLASSE(EExceptionImportExportDureeMultiplePasHoraire, EExceptionImportStatut)
public:
    EExceptionImportExportDureeMultiplePasHoraire(TypeSolutionErreurImportation ASolution, const QString& AValeur,
                                                  const QString& AValPas);
    QString FPasHoraire;
};

class EExceptionImportExportEnumere : public EExceptionImportStatut
{
    ORV_CLASSE(EExceptionImportExportEnumere, EExceptionImportStatut)
public:
    EExceptionImportExportEnumere(TypeSolutionErreurImportation ASolution, const QStringList& AListeValeurs);
    static QString TexteListe(const QStringList& AListeValeurs);
};

class TChampImportString : public TChampImport
{
public:
    TChampImportString(const QString& ANom, bool AObligatoire, int32_t ALgMax = -1, int32_t ALgMin = -1)
        : TChampImport(ANom, AObligatoire), FLongueurMax(ALgMax), FLongueurMin(ALgMin)
    {}

    QString FVal;
    bool FAccepterChaineVide = true;
    int32_t FLongueurMax = -1;
    int32_t FLongueurMin = -1;
    QString FValDefaut;
    bool FTrim = true;
    // With FTrim, the other spaces (a no-break space among them) and the invisible characters
    // around the value go too, as SansBlancsAutour(…, true) takes them: for a value that can hold
    // none at its ends, as an address.
    bool FTrimAutresEspaces = false;
    // A value past FLongueurMax is cut under automatic correction; refused whatever the
    // correction when this is off (a cut identifier could name someone else).
    bool FTronquerSiTropLong = true;

    bool ValeurEstRenseignee() const override { return FVal != FValDefaut; }
    void InitialiserValeur() override;
    void SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAutoCorrection) override;
    QString StrValeur() const override { return FVal; }
    void RemplacerValeurRefusee(const QString& ARefusee, const QString& ARemplacement) override;
    virtual bool LaValeurEstChangee(QString& AOldValue, bool ASSIOldVide) const;

protected:
    void AffecterTexte(const QString& AVal, bool AAutoCorrection);
};

class TChampImportTelephone : public TChampImportString
{
public:
    using TChampImportString::TChampImportString;
    void SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAutoCorrection) override;
};

} // namespace orv
