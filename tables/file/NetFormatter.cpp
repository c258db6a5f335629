/*
 * Gives database formatters their neutral defaults and the class-level calls that work from a
 * TClass alone. Each of those calls fetches the class's table through TableNetDe, then runs the
 * entry that RemplirTable stored there for the concrete class. A formatter made on a file shares
 * that file's stream and encoding, so the file must be open beforehand; one made on another
 * formatter borrows that formatter's stream.
 */
#include "tables/file/NetFormatter.h"

#include "platform/text/Format.h"
#include "tables/file/FichierReseau.h"

namespace orv {

namespace {
// The open file of AFichier takes the encoding; its stream is the formatter's.
TStream* FluxDuFichier(IFichierNetBase* AFichier, const TEncoding* AEncodage)
{
    // A null AFichier and a file that is not open end in the same exception. This runs while the
    // base class is being initialised, so a throw here means no formatter is ever built.
    TFichierReseau* fichier = AFichier ? AFichier->GetFichierReseau() : nullptr;
    if (fichier == nullptr)
        throw EInvalidOperation(NetFormatter_RS_FichierNonOuvert());
    static_cast<IFormatter*>(fichier)->SetEncodage(AEncodage);
    return fichier->GetFlux();
}

const TNetFormatter::TableClasse& TableNetDe(TClass AClasse)
{
    // A null class is refused like a class without a table, but the message then carries an empty
    // name.
    const auto* table = AClasse ? AClasse->TableDe<TNetFormatter::TableClasse>() : nullptr;
    if (table == nullptr)
        throw EInvalidCast(Format(FichierReseau_RS_ClasseFormateurInvalide(), {AClasse ? AClasse->Nom : QString()}));
    return *table;
}
} // namespace

TNetFormatter::TNetFormatter(IFichierNetBase* AFichier, const TEncoding* AEncodageFichier)
    : TBinaryFormatter(AEncodageFichier, FluxDuFichier(AFichier, AEncodageFichier), false), FFichier(AFichier)
{}

TNetFormatter::TNetFormatter(IFormatter* AFormateur)
    : TBinaryFormatter(AFormateur->GetEncodage(), AFormateur->GetFlux(), false)
{}

TObjetPossede<TNetFormatter> TNetFormatter::CreerSurFichier(TClass AClasse, IFichierNetBase* AFichier)
{
    // RemplirTable leaves this entry null when the class has no constructor taking a file and an
    // encoding.
    auto creer = TableNetDe(AClasse).CreerSurFichier;
    if (creer == nullptr)
        throw EAbstractError();
    return creer(AFichier);
}

TObjetPossede<TNetFormatter> TNetFormatter::CreerSurFormateur(TClass AClasse, IFormatter* AFormateur)
{
    // Null when the class cannot be constructed from an IFormatter alone.
    auto creer = TableNetDe(AClasse).CreerSurFormateur;
    if (creer == nullptr)
        throw EAbstractError();
    return creer(AFormateur);
}

const TEncoding* TNetFormatter::EncodageFichierDe(TClass AClasse)
{
    // No null test here, unlike the constructor entries: RemplirTable fills this one, and
    // AccepteFichier, for whatever class it is given.
    return TableNetDe(AClasse).GetEncodageFichier();
}

bool TNetFormatter::AccepteFichierDe(TClass AClasse, uint16_t ASignature, const QString& AExtension,
                                     IFormatter* AFormateur)
{
    return TableNetDe(AClasse).AccepteFichier(ASignature, AExtension, AFormateur);
}

uint8_t TNetFormatter::GenreBaseDe(TClass AClasse)
{
    auto genre = TableNetDe(AClasse).GenreBase;
    if (genre == nullptr)
        throw EAbstractError();
    return genre();
}

bool TNetFormatter::AccepteFichier(uint16_t, const QString&, IFormatter*)
{
    return false;
}

void TNetFormatter::LireEnteteFichier(Ref<IErreur>& AErreur)
{
    AErreur = {};
}

bool TNetFormatter::EstSectionDonnee()
{
    return false;
}

void TNetFormatter::LireNetDonnee(TCustomNetDonnee*&, Ref<IErreur>& AErreur)
{
    AErreur = {};
}

bool TNetFormatter::EstSectionCommande()
{
    return false;
}

void TNetFormatter::LireCommande(TCommandeModification*& ACommande, Ref<IErreur>& AErreur)
{
    // Cleared so that the caller cannot take an old pointer for a command just read;
    // LireNetDonnee, by contrast, leaves its argument alone.
    ACommande = nullptr;
    AErreur = {};
}

void TNetFormatter::EcrireEnteteFichier(Ref<IErreur>& AErreur)
{
    AErreur = {};
}

void TNetFormatter::EcrireNetDonnee(TCustomNetDonnee*, Ref<IErreur>& AErreur)
{
    AErreur = {};
}

void TNetFormatter::EcrireCommande(TCommandeModification*, Ref<IErreur>& AErreur)
{
    AErreur = {};
}

void TNetFormatter::TraduireNomNetDonnee(const QString& ANomStocke, QString& ANomCourant)
{
    ANomCourant = ANomStocke;
}

int32_t TNetFormatter::LireVersionFichier(TypeVersion&, uint8_t&)
{
    throw EAbstractError();
}

int32_t TNetFormatter::ValeurFichier()
{
    return 0;
}

} // namespace orv
