#pragma once
// The import/export field tree, the shared types of the framework (formats, solutions,
// validation codes, the error handler) and its base exceptions.

#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"

#include <QLocale>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace orv {

class TCelluleTexte;
class TProprietes;

ORV_RESOURCESTRING(ImportExportGenerique_RS_ChampExportVide, u"*DEBUG* Champ d'export vide : \"%s\"")

enum TypeFormatImportExport : uint8_t { ieFormatString, ieFormatNatif, ieFormatXML };

enum TypeFormatExportListe : uint8_t { tfelValeurUnique, tfelUneParColonne, tfelUneParLigne, tfelEnListe };

enum TypeSolutionErreurImportation : uint8_t {
    SEI_OK,
    SEI_Modification,
    SEI_AIgnorer,
    SEI_ValeurDefaut,
    SEI_PasDeSolution,
    SEI_ImportImpossible
};

using TypeCodeValidationImportExport = int32_t;

// The validation codes handed to the error handler.
constexpr TypeCodeValidationImportExport CVIE_ValeurObligatoire = 1;
constexpr TypeCodeValidationImportExport CVIE_ChampsComplementaires = 2;
constexpr TypeCodeValidationImportExport CVIE_PartieObligatoireVide = 3;
constexpr TypeCodeValidationImportExport CVIE_ValeurRefusee = 4;
constexpr TypeCodeValidationImportExport CVIE_Correspondance = 11;
constexpr TypeCodeValidationImportExport CVIE_LectureTuple = 21;
constexpr TypeCodeValidationImportExport CVIE_ExportTuple = 22;
constexpr TypeCodeValidationImportExport CVIE_ValeursManquantes = 31;
constexpr TypeCodeValidationImportExport CVIE_TupleRefuse = 32;

// What every sender of a report is: a field, a correspondence, a source, an import or an
// export. Handlers tell them apart with dynamic_cast.
class TObjetImportExport
{
public:
    TObjetImportExport() = default;
    TObjetImportExport(const TObjetImportExport&) = delete;
    TObjetImportExport& operator=(const TObjetImportExport&) = delete;
    virtual ~TObjetImportExport() = default;
};

class TOptionsFormatImportExport
{
public:
    TOptionsFormatImportExport() = default;
    TOptionsFormatImportExport(const TOptionsFormatImportExport&) = delete;
    TOptionsFormatImportExport& operator=(const TOptionsFormatImportExport&) = delete;
    virtual ~TOptionsFormatImportExport() = default;

    TypeFormatImportExport FTypeFormat = ieFormatString;
    bool FDureeEnDecimal = false;
    TypeFormatExportListe FOptionListe = tfelValeurUnique;
    char16_t FSeparateurListe = 0;
    bool FFermerApresAction = false;

    virtual void LireOptions(TProprietes& AProps);
    virtual void EcrireOptions(TProprietes& AProps);
};

class EExceptionImportExport : public Exception
{
    ORV_CLASSE(EExceptionImportExport, Exception)
public:
    using Exception::Exception;
};

// A foreign exception raised while a field took a source column's value.
class EWrappeurExceptionChampImportExport : public EExceptionImportExport
{
    ORV_CLASSE(EWrappeurExceptionChampImportExport, EExceptionImportExport)
public:
    EWrappeurExceptionChampImportExport(const QString& AChampSource, const QString& AMessageWrappe)
        : EExceptionImportExport(AMessageWrappe), FChampSource(AChampSource)
    {}
    QString FChampSource;
};

class EChampExportVide : public EExceptionImportExport
{
    ORV_CLASSE(EChampExportVide, EExceptionImportExport)
public:
    explicit EChampExportVide(const QString& AChampSource);
    QString FChampSource;
};

using TypeHandlerImportExport =
    std::function<void(TypeCodeValidationImportExport ACode, TObjetImportExport* ASender,
                       const EExceptionImportExport* AExcept, int32_t ANumeroTuple, const QStringList& AListeChamps)>;

class TChampImportExport;
using TListeChampsImportExport = std::vector<TChampImportExport*>;

// A node of the field tree. A composite owns its sub-fields.
class TChampImportExport : public TObjetImportExport
{
public:
    TChampImportExport(const QString& ANom, bool AEstObligatoire);
    // A composite over ASousChamps, which it takes over.
    TChampImportExport(const QString& ANom, bool AEstObligatoire, const TListeChampsImportExport& ASousChamps);
    ~TChampImportExport() override;

    QString FNom;
    TChampImportExport* FPereComposite = nullptr;
    bool FEstObligatoire = false;
    TListeChampsImportExport FSousChamps;

    virtual bool ValeurEstRenseignee() const { return true; }
    virtual void Initialiser(TOptionsFormatImportExport* AFormat);
    virtual void InitialiserValeur();
    virtual bool AutoriseAssociationMultiple() const { return false; }
    virtual bool EstCompositeRemplacable() const { return false; }

    QString GetPath() const;
    int GetNbChamps() const;
    bool EstComposite() const { return !FSousChamps.empty(); }
    bool AUnFilsDirectObligatoire() const;
    TChampImportExport* GetSousChamp(const QString& ASousNoms);
    void AddSousChamp(TChampImportExport* ASousChamp);
    void DeleteTousLesSousChamps();
    void DetacherSousChamp();
    TListeChampsImportExport GetListeSousChamps() const { return FSousChamps; }

    // Rebuilds, from the locale, the settings the fields convert values with (decimal separator,
    // dates). The library's start gives the user's locale, and the sources give it again before
    // every import, so that a change of the user's settings reaches the next one. Any thread.
    static void SetLocaleMode(const QLocale& ALocale);
    // The same, the numbers' separators from ALocaleNombres.
    static void SetLocaleMode(const QLocale& ALocale, const QLocale& ALocaleNombres);
    // The settings of the last SetLocaleMode.
    static std::shared_ptr<const TFormatSettings> ReglagesConversion();

    bool ObligationsValeursValidees(const TypeHandlerImportExport& AHandlerErreur);
    bool VerificationDependances(const TypeHandlerImportExport& AHandlerErreur, int32_t ANumTuple);

    // The requirement check with the given test (a value for the mandatory-value check, a
    // source for the correspondence check).
    static bool VerifierExigence(TChampImportExport* AChamp, const std::function<bool(TChampImportExport*)>& ATest,
                                 const TypeHandlerImportExport& AHandler);

    // Adds the paths of the mandatory values this field's tree lacks; false when it lacks any.
    bool CollecterManquants(QStringList& AListe);
};

class TChampImport : public TChampImportExport
{
public:
    using TChampImportExport::TChampImportExport;
    virtual void SetFrom(const QString& AVal, TOptionsFormatImportExport* AFormat, bool AAutoCorrection) = 0;
    // A cell of a text, its value made here; a field that only passes the value on keeps the
    // cell instead.
    virtual void SetFromCellule(const TCelluleTexte& ACellule, TOptionsFormatImportExport* AFormat,
                                bool AAutoCorrection);
    virtual QString StrValeur() const = 0;
    // The preview goes on past a refused value to show the row's other problems. A field that
    // still holds ARefusee, the value it refused, may hold ARemplacement instead when it then
    // answers ValeurEstRenseignee as before, which is all the complementary fields' check asks of
    // it: the refused cells of a row of long cells would otherwise be held all at once.
    virtual void RemplacerValeurRefusee(const QString& ARefusee, const QString& ARemplacement);
};

class TChampExport : public TChampImportExport
{
public:
    TChampExport(const QString& ANom, const QString& ANomColonne, bool AObligatoire)
        : TChampImportExport(ANom, AObligatoire), FNomColonne(ANomColonne)
    {}
    QString FNomColonne;
    virtual void GetAs(QString& AVal, TOptionsFormatImportExport* AFormat);
    virtual QString GetNomColonne() const { return FNomColonne; }
};

// Depth-first over the leaves below a list of sub-fields.
class TIterateurSousChamps
{
public:
    explicit TIterateurSousChamps(const TListeChampsImportExport& ASousChamps) : FSousChamps(ASousChamps) {}
    bool MoveNext();
    TChampImportExport* GetCurrent() const;

private:
    TListeChampsImportExport FSousChamps;
    std::unique_ptr<TIterateurSousChamps> FIterComposite;
    int FIdxCourant = -1;
};

// The user's locale, read again from the environment at each call (LC_ALL, then LC_TIME, then
// LANG); the program's own French settings' locale when it names none ("C", "POSIX").
QLocale LocaleUtilisateurParDefaut();
// The user's locale for numbers: LC_ALL, then LC_NUMERIC, then LANG, as above.
QLocale LocaleNombresUtilisateurParDefaut();
// The fields convert with the user's settings as the environment gives them now: dates from
// LocaleUtilisateurParDefaut, numbers from LocaleNombresUtilisateurParDefaut.
void AppliquerReglagesUtilisateur();

// Names compared ignoring case as the user's locale does.
bool MemeNomChamp(const QString& A, const QString& B);
// A "~"-separated list of names; blanks also separate, double quotes group.
QStringList DecouperNomsChamps(const QString& ASousNoms);

} // namespace orv
