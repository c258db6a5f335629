/*
 * Moves option values between program variables, two property trees and an XML file. Initialiser
 * fills the trees from the variables and defaults, an editor or a file then changes the value tree
 * alone, and Valider copies that tree back into the variables. Both directions run through the
 * BindOptions of the derived set, which calls the Bind functions with the mode it was given. The
 * editor's accessors address options by their position among the leaves of the value tree. The
 * folder, the allowed owner and the journal are shared by every set.
 */
#include "serialisation/OptionsWrapper.h"

#include "foundation/KXPath.h"
#include "platform/rtl/Chemins.h"
#include "platform/text/Format.h"
#include "platform/xml/DomXml.h"
#include "serialisation/SauvegardeurXML.h"

#include <QFile>
#include <QLocale>

#include <cstdio>
#include <sys/stat.h>

namespace orv {

namespace {

// A local static is built at its first use, so a set loaded during the start-up of another unit
// still finds it constructed. The owner and the journal below rely on the same rule.
QString& DossierOptions()
{
    static QString dossier;
    return dossier;
}

uid_t& ProprietaireAutorise()
{
    static uid_t uid = 0;
    return uid;
}

void JournalConsole(const QString& ATexte)
{
    const QByteArray octets = (ATexte + QLatin1Char('\n')).toUtf8();
    std::fwrite(octets.constData(), 1, size_t(octets.size()), stderr);
}

std::function<void(const QString&)>& JournalOptions()
{
    static std::function<void(const QString&)> journal = &JournalConsole;
    return journal;
}

// An options file is read only when its owner is the allowed one and nobody else may change it.
bool FichierAdmis(const QString& AFichier)
{
    // Zeroed first, then filled by stat, which follows a symbolic link: the owner and mode tested
    // are those of the target. With the default owner 0, a root file of mode 0644 is admitted and
    // one of mode 0646 is not.
    struct stat etat
    {};
    if (::stat(QFile::encodeName(AFichier).constData(), &etat) != 0 || !S_ISREG(etat.st_mode))
        return false;
    return etat.st_uid == ProprietaireAutorise() && (etat.st_mode & S_IWOTH) == 0;
}

// The set is at most an options file of a few hundred values.
constexpr int64_t TailleMaxFichierOptions = 1 << 20;

} // namespace

QString TOptionsWrapper::DefinirDossierOptions(const QString& ADossier)
{
    QString avant = DossierOptions();
    DossierOptions() = ADossier;
    return avant;
}

uid_t TOptionsWrapper::DefinirProprietaireAutorise(uid_t AUid)
{
    const uid_t avant = ProprietaireAutorise();
    ProprietaireAutorise() = AUid;
    return avant;
}

std::function<void(const QString&)> TOptionsWrapper::DefinirJournalOptions(std::function<void(const QString&)> AJournal)
{
    auto avant = JournalOptions();
    // An empty function brings the console journal back rather than silencing the sets.
    JournalOptions() = AJournal ? std::move(AJournal) : std::function<void(const QString&)>(&JournalConsole);
    return avant;
}

void TOptionsWrapper::Journaliser(const QString& ATexte)
{
    if (JournalOptions())
        JournalOptions()(ATexte);
}

TOptionsWrapper::TOptionsWrapper(const QString& ANomOptions) : FNomOptions(ANomOptions) {}
TOptionsWrapper::~TOptionsWrapper() = default;

void TOptionsWrapper::AjouterInfo(const QString& APath, const QString& ADescr, const QString& ANomType,
                                  const QStringList& ANoms, int32_t AMin)
{
    // Binding a path again replaces its entry. The key is in upper case here and in Info, so a
    // path that differs only by case finds the same description.
    FAutresInfos[APath.toUpper()] = TAutreInfo{ADescr, ANomType, ANoms, AMin};
}

const TAutreInfo* TOptionsWrapper::Info(const QString& APath) const
{
    const auto it = FAutresInfos.find(APath.toUpper());
    return it == FAutresInfos.end() ? nullptr : &it->second;
}

namespace {
template <class V>
void LierOption(TProprietes& AValeurs, TProprietes& ADefauts, const QString& APath, V& AVal, const V& ADef,
                TypeModeLiaison AMode)
{
    if (AMode == TypeModeLiaison::mlInitWrapper) {
        AValeurs.Lier(APath, AVal, sEcrire);
        // Lier takes a modifiable variable while ADef is const, hence the local copy. In this mode
        // the value is only read from it into the tree.
        V defaut = ADef;
        ADefauts.Lier(APath, defaut, sEcrire);
    } else if (AValeurs.ProprieteExiste(APath))
        AValeurs.Lier(APath, AVal, sLire);
}
} // namespace

#define ORV_BIND_OPTION(TYPE)                                                                                          \
    void TOptionsWrapper::Bind(const QString& APath, TYPE& AVal, const TYPE& ADef, const QString& ADescr,              \
                               TypeModeLiaison AMode)                                                                  \
    {                                                                                                                  \
        LierOption(FValeurOptions, FValeursParDefaut, APath, AVal, ADef, AMode);                                       \
        if (AMode == TypeModeLiaison::mlInitWrapper)                                                                   \
            AjouterInfo(APath, ADescr, QString(), {}, 0);                                                              \
    }
// Each line generates one overload. The empty type name given to AjouterInfo makes StrType fall
// back on the kind of the stored value.
ORV_BIND_OPTION(int32_t)
ORV_BIND_OPTION(uint32_t)
ORV_BIND_OPTION(int64_t)
ORV_BIND_OPTION(long double)
ORV_BIND_OPTION(QString)
ORV_BIND_OPTION(bool)
#undef ORV_BIND_OPTION

void TOptionsWrapper::BindEnum(const QString& APath, uint8_t& AVal, const uint8_t& ADef, const QString& ADescr,
                               TypeModeLiaison AMode, const QString& ANomType, const QStringList& ANoms, int32_t AMin)
{
    if (AMode == TypeModeLiaison::mlInitWrapper) {
        FValeurOptions.LierEnum(APath, AVal, sEcrire);
        uint8_t defaut = ADef;
        FValeursParDefaut.LierEnum(APath, defaut, sEcrire);
        AjouterInfo(APath, ADescr, ANomType, ANoms, AMin);
    } else if (FValeurOptions.ProprieteExiste(APath)) {
        // The ordinal must name a value: a byte out of the type would be no value of it.
        const int32_t ordinal = FValeurOptions.Get(APath, int32_t(AVal));
        // With AMin 1 and three names, ordinals 1 to 3 pass; 4 gives 4 - 1 = 3, which is not below
        // 3, and throws. FromFile catches this and restores the earlier values. Without names
        // there is no list to check against.
        if (!ANoms.isEmpty() && (ordinal < AMin || ordinal - AMin >= ANoms.size()))
            throw EExceptionPropriete(Format(Proprietes_RS_IndexHorsLimites_D(), {QString::number(ordinal)}));
        AVal = uint8_t(ordinal);
    }
}

void TOptionsWrapper::BindSet(const QString& APath, void* AVal, const void* ADef, int ATaille, const QString& ADescr,
                              TypeModeLiaison AMode, const QString& ANomType, const QStringList& ANoms, int32_t AMin)
{
    if (AMode == TypeModeLiaison::mlInitWrapper) {
        FValeurOptions.LierSet(APath, AVal, ATaille, sEcrire);
        // Starts all zero, so the bytes beyond ATaille hold no member. The copy is bounded by the
        // size of this buffer.
        TypeByteSet defaut{};
        std::memcpy(defaut.data(), ADef, size_t(std::min<int>(ATaille, int(defaut.size()))));
        FValeursParDefaut.LierSet(APath, defaut.data(), ATaille, sEcrire);
        AjouterInfo(APath, ADescr, ANomType, ANoms, AMin);
    } else if (FValeurOptions.ProprieteExiste(APath))
        FValeurOptions.LierSet(APath, AVal, ATaille, sLire);
}

void TOptionsWrapper::Vider()
{
    FValeurOptions.Vider();
    FValeursParDefaut.Vider();
    FAutresInfos.clear();
}

void TOptionsWrapper::Initialiser()
{
    // Emptying first drops the entries of an earlier pass, along with edits not yet passed to
    // Valider.
    Vider();
    BindOptions(TypeModeLiaison::mlInitWrapper);
}

void TOptionsWrapper::Valider()
{
    BindOptions(TypeModeLiaison::mlValidWrapper);
}

QString TOptionsWrapper::FichierSauvegarde() const
{
    // The set named "Options OV Debug" gives "Options OV Debug_POD.xml" in the chosen folder.
    const QString dossier = DossierOptions().isEmpty() ? TPath::GetRepertoireProgramme() : DossierOptions();
    return IncludeTrailingPathDelimiter(dossier) + FNomOptions + QStringLiteral("_POD.xml");
}

bool TOptionsWrapper::FromFile()
{
    const QString fichier = FichierSauvegarde();
    // This return and the next come before Initialiser, so neither the trees nor the variables are
    // touched.
    if (!QFile::exists(fichier))
        return false;
    if (!FichierAdmis(fichier)) {
        Journaliser(Format(OptionsWrapper_RS_FichierRefuse_SS(), {FNomOptions, fichier}));
        return false;
    }
    // The values in force, to put back when the file's values do not all fit their variables.
    Initialiser();
    // Must be taken before LireXML, which changes the value tree in place. It is the only record
    // of the earlier values once Valider has begun to overwrite the variables.
    auto enVigueur = FValeurOptions.CreerCopie();
    try {
        TDocumentXml document;
        document.ChargerFichier(fichier, TailleMaxFichierOptions);
        if (!document.Racine())
            throw EExceptionSauvegardeur(QStringLiteral("racine absente"));
        // Only the tree changes here, so an error in the XML is met while the variables are still
        // intact.
        TSauvegardeurXML::LireXML(FValeurOptions, document.Racine());
        Valider();
    } catch (const std::exception& e) {
        // Valider may have thrown halfway, with some variables already changed. The tree is
        // rebuilt from the copy, leaf by leaf, and the second Valider writes the earlier values
        // back over them.
        FValeurOptions.Vider();
        for (const auto& [chemin, valeur] : enVigueur->Feuilles())
            FValeurOptions.Ajouter(chemin, valeur);
        Valider();
        const auto* erreur = dynamic_cast<const Exception*>(&e);
        Journaliser(Format(OptionsWrapper_RS_FichierIllisible_SSS(),
                           {FNomOptions, fichier, erreur ? erreur->Message() : QString::fromLocal8Bit(e.what())}));
        return false;
    }
    Journaliser(Format(OptionsWrapper_RS_FichierLu_SS(), {FNomOptions, fichier}));
    return true;
}

bool TOptionsWrapper::ToFile()
{
    try {
        TDocumentXml document;
        TNoeudXml racine = document.CreerElement(QStringLiteral("Options"));
        document.DefinirRacine(racine);
        // What is written is the tree, so edits not yet validated are saved too, while a variable
        // changed since Initialiser is not.
        TSauvegardeurXML::EcrireXML(FValeurOptions, racine);
        document.Enregistrer(FichierSauvegarde());
        return true;
    } catch (const std::exception&) {
        // The editor that asked is told by the answer; nothing else depends on the file.
        return false;
    }
}

int TOptionsWrapper::NbOptions() const
{
    return int(FValeurOptions.Feuilles().size());
}

std::pair<QString, TypeValeurProp> TOptionsWrapper::Option(int ANumero) const
{
    // The list is rebuilt at each call, so a number holds only as long as the tree keeps the same
    // leaves. The result is a copy: changing it does not change the option.
    const auto feuilles = FValeurOptions.Feuilles();
    if (ANumero < 0 || ANumero >= int(feuilles.size()))
        throw EExceptionPropriete(Format(Proprietes_RS_IndexHorsLimites_D(), {QString::number(ANumero)}));
    return feuilles[size_t(ANumero)];
}

QString TOptionsWrapper::StrIdentifiant(int ANumero) const
{
    return Option(ANumero).first;
}

QString TOptionsWrapper::StrDescription(int ANumero) const
{
    const TAutreInfo* info = Info(Option(ANumero).first);
    return info ? info->Description : QString();
}

QString TOptionsWrapper::StrType(int ANumero) const
{
    const auto [chemin, valeur] = Option(ANumero);
    // A name given by BindEnum or BindSet goes before the general name of the kind.
    if (const TAutreInfo* info = Info(chemin); info && !info->StrDuType.isEmpty())
        return info->StrDuType;
    // Indexed by TypeProp: the order must follow the ordinals of that enumeration, and a new kind
    // needs its entry here.
    static const char* const noms[] = {"Integer", "Cardinal",   "Int64", "Extended", "STRING",
                                       "Boolean", "Proprietes", "Set",   "Blob",     "TDateTime"};
    return QString::fromLatin1(noms[valeur.TypeProp]);
}

QString TOptionsWrapper::StrValeur(int ANumero) const
{
    const auto [chemin, valeur] = Option(ANumero);
    const TAutreInfo* info = Info(chemin);
    switch (valeur.TypeProp) {
    case tvInteger: {
        // Turns the ordinal into an index in the names: with MinEnum 1, a stored 2 gives 1, the
        // second name. A plain integer has MinEnum 0 and no names, so its number comes out
        // unchanged.
        const int64_t rang = valeur.VInt64 - (info ? info->MinEnum : 0);
        if (info && !info->ListeEnum.isEmpty() && rang >= 0 && rang < info->ListeEnum.size())
            return info->ListeEnum[rang];
        return QString::number(rang);
    }
    case tvCardinal:
    case tvInt64: return QString::number(valeur.VInt64);
    case tvExtended: return QLocale().toString(double(valeur.VExtended));
    case tvTDateTime: return QLocale().toString(valeur.VersTDateTime());
    case tvString: return valeur.VersString();
    case tvBoolean: return valeur.VBoolean ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case tvBlob: return QStringLiteral("Blob");
    case tvSet: {
        // Without names the members cannot be listed, so the set is shown in its encoded form.
        if (!info || info->ListeEnum.isEmpty()) {
            QString texte;
            TEncodageSetOf::EncoderSetOfEnCHaine(texte, valeur.VSet);
            return texte;
        }
        QStringList membres;
        // Member i is bit i % 8 of byte i / 8: member 10 is mask 0x04 in byte 1. MinEnum is then
        // subtracted to find its name, and a member outside the list is shown by its number.
        for (int i = 0; i < 256; ++i)
            if (valeur.VSet[size_t(i / 8)] & (1u << (i % 8))) {
                const int rang = i - info->MinEnum;
                membres << (rang >= 0 && rang < info->ListeEnum.size() ? info->ListeEnum[rang] : QString::number(i));
            }
        return QLatin1Char('[') + membres.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case tvProprietes: return QStringLiteral("Proprietes");
    }
    return QString();
}

bool TOptionsWrapper::EstValeurParDefaut(int ANumero) const
{
    const auto [chemin, valeur] = Option(ANumero);
    // Compares with the value tree, not the variable, so an edit counts before it is validated.
    return EgalitePropriete(valeur, FValeursParDefaut.GetAvecException(chemin));
}

bool TOptionsWrapper::AffecterValeurParDefautAOptionNumero(int ANumero)
{
    const QString chemin = Option(ANumero).first;
    // The variable keeps its value until the next Valider.
    FValeurOptions.Affecter(chemin, FValeursParDefaut.GetAvecException(chemin));
    return true;
}

bool TOptionsWrapper::EditerOptionNumero(int ANumero, QObject* AParent)
{
    auto [chemin, valeur] = Option(ANumero);
    if (valeur.TypeProp == tvBoolean) {
        // Needs no editor object, so Booleans can be changed even when none was set.
        FValeurOptions.Affecter(chemin, TypeValeurProp::De(!valeur.VBoolean));
        return true;
    }
    if (!FOptionSaisiesDiverses)
        return true;
    const TAutreInfo* info = Info(chemin);
    const QString legende = Format(OptionsWrapper_RS_Modification_SS(), {chemin, StrType(ANumero)});
    // The editor works on a copy, stored only when the user confirms. The answer is True even
    // after a cancel, so it does not tell whether the value changed.
    if (FOptionSaisiesDiverses->SaisirValeur(valeur, legende, info ? info->MinEnum : 0,
                                             info ? info->ListeEnum : QStringList(), AParent))
        FValeurOptions.Affecter(chemin, valeur);
    return true;
}

} // namespace orv
