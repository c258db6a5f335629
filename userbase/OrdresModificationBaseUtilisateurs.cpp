#include "userbase/OrdresModificationBaseUtilisateurs.h"

#include "foundation/I_InformationApplication.h"
#include "platform/journal/JournalSysteme.h"
#include "platform/rtti/ChampsDecrits.h"
#include "platform/text/Format.h"
#include "serialisation/SerialisationGenerique.h"
#include "tables/file/NetXi.h"
#include "userbase/BaseXiUTI.h"
#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

#include <QCoreApplication>
#include <boost/describe/enumerators.hpp>
#include <type_traits>

namespace orv {

namespace {

// An enumeration carried as a 4-byte signed ordinal; a value outside it fails the reading.
template <class E>
void ChampOrdinal32(TChampsPersistants& A, const QString& ANom, E& AValeur, int32_t AMax)
{
    int32_t valeur = int32_t(AValeur);
    A.Champ(ANom, valeur);
    if (A.EnLecture()) {
        if (valeur < 0 || valeur > AMax)
            throw EReadError();
        AValeur = E(valeur);
    }
}

// An enumeration carried as one byte.
template <class E>
void ChampOrdinal8(TChampsPersistants& A, const QString& ANom, E& AValeur, int32_t AMax)
{
    uint8_t valeur = uint8_t(AValeur);
    A.Champ(ANom, valeur);
    if (A.EnLecture()) {
        if (valeur > AMax)
            throw EReadError();
        AValeur = E(valeur);
    }
}

// A reference to an article of ATable: its number here, its ident on the wire. Without a
// table, or for an article the table does not have, 0 travels and 0 is read.
void ChampReference(TChampsPersistants& A, const QString& ANom, uint32_t& ANumero, TXiClientServeur_* ATable)
{
    uint32_t ident = 0;
    if (!A.EnLecture() && ANumero != 0 && ATable != nullptr)
        ident = ATable->IdentParNumero(ANumero);
    A.Champ(ANom, ident);
    if (A.EnLecture())
        ANumero = ident != 0 && ATable != nullptr ? ATable->NumeroParIdent(ident) : 0;
}

// A login or a password as its storage text.
void ChampStockage(TChampsPersistants& A, const QString& ANom, TValeurChiffreeBase& AValeur)
{
    QString texte = A.EnLecture() ? QString() : AValeur.ToStringHexa();
    if (A.EnTrace())
        texte = TValeurChiffreeBase::TexteTrace();
    A.Champ(ANom, texte);
    if (A.EnLecture()) {
        try {
            AValeur.FromStringHexa(texte);
        } catch (const EConvertError&) {
            throw EReadError();
        }
    }
}

// A byte array: a 4-byte length, then the bytes.
void ChampOctets(TChampsPersistants& A, const QString& ANom, std::vector<uint8_t>& AOctets)
{
    IFormatter* formateur = A.Formateur();
    if (A.EnTrace()) {
        A.Trace(ANom,
                QString::fromLatin1(
                    QByteArray(reinterpret_cast<const char*>(AOctets.data()), qsizetype(AOctets.size())).toHex()));
        return;
    }
    int32_t taille = int32_t(AOctets.size());
    A.Nombre(taille, 1);
    if (!A.EnLecture()) {
        if (taille > 0)
            formateur->WriteBuffer(AOctets.data(), taille);
        return;
    }
    std::vector<uint8_t> lus(size_t(taille), 0);
    if (taille > 0)
        formateur->ReadBuffer(lus.data(), taille);
    AOctets = std::move(lus);
}

// A field of a change order when nothing else is said of it: a value through the formatter, an
// enumeration as an ordinal of its own width checked against its values on reading, a login
// or a password as its storage text.
template <class V>
void ChampOrdre(TChampsPersistants& A, const QString& ANom, V& AValeur)
{
    if constexpr (std::is_enum_v<V>) {
        static_assert(sizeof(V) == 1, "a wider enumeration travels by hand");
        ChampOrdinal8(A, ANom, AValeur,
                      int32_t(boost::mp11::mp_size<boost::describe::describe_enumerators<V>>::value) - 1);
    } else if constexpr (std::is_base_of_v<TValeurChiffreeBase, V>) {
        ChampStockage(A, ANom, AValeur);
    } else {
        A.Champ(ANom, AValeur);
    }
}

// The fields of ARecord in the order of its description, each as ChampOrdre carries it, except
// those of TParticuliers, handed to AParticulier with their descriptor: the caller carries them
// where and as they travel, or leaves them out.
template <class TParticuliers, class T, class FParticulier>
void TransfererChampsDecrits(TChampsPersistants& A, T& ARecord, FParticulier&& AParticulier)
{
    boost::mp11::mp_for_each<ChampsDecrits<T>>([&](auto D) {
        using TD = decltype(D);
        if constexpr (TParticuliers::Contient(TD::name))
            AParticulier(D);
        else
            ChampOrdre(A, QString::fromUtf8(TD::name), ARecord.*TD::pointer);
    });
}

// A field named through its member pointer, carried as ChampOrdre carries it.
template <auto P, class T>
void ChampOrdreNomme(TChampsPersistants& A, T& ARecord)
{
    ChampOrdre(A, QString::fromUtf8(NomChamp<P>()), ARecord.*P);
}

template <auto P>
QString NomOrdre()
{
    return QString::fromUtf8(NomChamp<P>());
}

// The publication parameters of a server; Chiffre and Racine only where they travel; the local
// addresses behind a two-byte count.
using ParticuliersOrdrePublication =
    TChampsParticuliers<&TypeParametresPublication::Chiffre, &TypeParametresPublication::Racine,
                        &TypeParametresPublication::AdressesIPLocale>;

void AdressesLocales(TChampsPersistants& A, std::vector<QString>& AAdresses)
{
    IFormatter* formateur = A.Formateur();
    if (A.EnTrace()) {
        A.Trace(NomOrdre<&TypeParametresPublication::AdressesIPLocale>(), QString::number(AAdresses.size()));
    } else if (!A.EnLecture()) {
        // The count has two bytes: more addresses cannot be written faithfully.
        if (AAdresses.size() > 0xFFFFu)
            throw EWriteError();
        formateur->WriteWord(uint16_t(AAdresses.size()));
        for (const QString& adresse : AAdresses)
            formateur->WriteString(adresse);
    } else {
        uint16_t nombre = 0;
        formateur->ReadWord(nombre);
        // Each address takes at least its 4-byte length.
        VerifierNombreLu(formateur, nombre, 4);
        std::vector<QString> adresses;
        adresses.reserve(nombre);
        for (uint16_t i = 0; i < nombre; ++i) {
            QString adresse;
            formateur->ReadString(adresse);
            adresses.push_back(std::move(adresse));
        }
        AAdresses = std::move(adresses);
    }
}

void ChampsPublication(TChampsPersistants& A, TypeParametresPublication& AParametres, bool AChiffreEtRacine)
{
    using P = TypeParametresPublication;
    TransfererChampsDecrits<ParticuliersOrdrePublication>(A, AParametres, [&](auto D) {
        using TD = decltype(D);
        if constexpr (EstChamp<&P::AdressesIPLocale, TD>)
            AdressesLocales(A, AParametres.AdressesIPLocale);
        else if (AChiffreEtRacine)
            ChampOrdre(A, QString::fromUtf8(TD::name), AParametres.*TD::pointer);
    });
}

// The application kind of the controller, whose user base is the reference of every copy.
constexpr uint8_t GenreApplicationBaseDeReference = 5;

// The receiving side of a change order: the change applied to the table between the file
// object's announcements, the receiving program's own handlers told. Nothing is answered.
template <class T, class TTable, class FNotifier>
void Appliquer(TOrdreModificationBaseUtilisateurs& AOrdre, TTable* ATable, T& AArticle, FNotifier ANotifier)
{
    if (ATable == nullptr)
        return;
    Ref<IPersistanceXi> persistance = ATable->GetPersistance();
    auto* fichier = dynamic_cast<TNetXi*>(persistance.get());
    if (fichier == nullptr)
        return;
    const TypeGenreModifBU genre = AOrdre.Genre();
    const TypeNetCommande commande = GenreNetCommande(genre);
    const uint32_t ident = AOrdre.Ident();
    uint32_t numero = 0;
    if (genre != TypeGenreModifBU::GM_Creation)
        numero = ident != 0 ? ATable->NumeroParIdent(ident) : 0;
    // A change of an article this copy does not have is no change: the file object is not told
    // of an operation that cannot take place.
    if (genre != TypeGenreModifBU::GM_Creation && numero == 0)
        return;
    // An article without ident could never be found again by the orders that follow.
    if (genre == TypeGenreModifBU::GM_Creation && AArticle.Ident == 0)
        return;
    fichier->AvantOperation(commande, numero, genre == TypeGenreModifBU::GM_Suppression ? nullptr : &AArticle);
    bool fait = false;
    switch (genre) {
    case TypeGenreModifBU::GM_Creation: {
        // The plain creation keeps the received ident; the counter follows it so that an ident
        // given here later never meets one of the reference's.
        const TResultatOperationXi creation = ATable->CreerAvecResultat(&AArticle);
        numero = creation.Numero;
        fait = creation.Fait() && numero != 0;
        if (fait && ATable->DernierIdent() < AArticle.Ident)
            ATable->SetDernierIdent(AArticle.Ident);
        if (fait)
            fichier->JournaliserModificationArticle(commande, numero);
        break;
    }
    case TypeGenreModifBU::GM_Modification:
        fait = ATable->ModifierAvecResultat(numero, &AArticle).Fait();
        if (fait)
            fichier->JournaliserModificationArticle(commande, numero);
        break;
    case TypeGenreModifBU::GM_Suppression:
        // The command is made while the article exists.
        numero = ATable->NumeroParIdent(ident);
        if (numero != 0) {
            fichier->JournaliserModificationArticle(commande, numero);
            fait = ATable->SupprimerAvecResultat(numero).Fait();
        }
        break;
    }
    fichier->ApresOperation(commande, numero);
    if (fait)
        ANotifier(genre, genre == TypeGenreModifBU::GM_Creation ? AArticle.Ident : ident, ATable);
}

} // namespace

TypeNetCommande GenreNetCommande(TypeGenreModifBU AGenre)
{
    switch (AGenre) {
    case TypeGenreModifBU::GM_Modification: return TypeNetCommande::M;
    case TypeGenreModifBU::GM_Suppression: return TypeNetCommande::S;
    default: return TypeNetCommande::C;
    }
}

bool EstGenreServeurBU(TypeGenreProcess AGenre)
{
    return AGenre == TypeGenreProcess::GP_Serveur || AGenre == TypeGenreProcess::GP_ServeurHttp ||
           AGenre == TypeGenreProcess::GP_Relais;
}

// --- TOrdreModificationBaseUtilisateurs ----------------------------------------------------------

TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs(bool AAutoLiberation)
    : TCommandeReseau(AAutoLiberation)
{}

TOrdreModificationBaseUtilisateurs::TOrdreModificationBaseUtilisateurs(IInterlocuteur* AInterlocuteur, uint32_t AIdent,
                                                                       TypeGenreModifBU AGenre)
    : TCommandeReseau(AInterlocuteur), FGenre(AGenre), FIdent(AIdent)
{}

TBaseXiUTI* TOrdreModificationBaseUtilisateurs::Base() const
{
    if (FBase)
        return FBase;
    Ref<IGestionBaseUtilisateurs> gestion = GetGestionBaseUtilisateurs();
    return gestion ? gestion->GetBaseXiUTI() : nullptr;
}

void TOrdreModificationBaseUtilisateurs::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
}

void TOrdreModificationBaseUtilisateurs::TransfererModeRequete(TChampsPersistants& AChamps)
{
    TCommandeReseau::TransfererModeRequete(AChamps);
    ChampOrdinal32(AChamps, QStringLiteral("Genre"), FGenre, int32_t(TypeGenreModifBU::GM_Suppression));
    AChamps.Champ(QStringLiteral("Ident"), FIdent);
    if (FGenre != TypeGenreModifBU::GM_Suppression)
        TransfererArticle(AChamps);
}

bool TOrdreModificationBaseUtilisateurs::IgnorerSurBaseDeReference()
{
    Ref<IInformationApplication> information = GetInformationApplication();
    if (!information || information->GetGenreApplication() != GenreApplicationBaseDeReference)
        return false;
    // Every change of the reference goes through its own services; an order that claims one
    // is only told.
    TEvenementSysteme evenement;
    evenement.Identifiant = QCoreApplication::applicationName();
    evenement.Message =
        Format(OrdresModificationBaseUtilisateurs_RS_OrdreIgnore_SS(), {ClassName(), QString::number(FIdent)});
    evenement.Type = TypeEvenementSysteme::Avertissement;
    // A journal that refuses the entry loses it; the order is ignored all the same.
    (void)EcrireJournalSysteme(evenement);
    return true;
}

// --- data servers ---------------------------------------------------------------------------------

TOrdreModificationServeurDonnees::TOrdreModificationServeurDonnees(bool AAutoLiberation)
    : TOrdreModificationBaseUtilisateurs(AAutoLiberation)
{}

TOrdreModificationServeurDonnees::TOrdreModificationServeurDonnees(IInterlocuteur* AInterlocuteur,
                                                                   const TypeServeurDonnees& AArticle, uint32_t AIdent,
                                                                   TypeGenreModifBU AGenre)
    : TOrdreModificationBaseUtilisateurs(AInterlocuteur, AIdent, AGenre), FArticle(AArticle)
{}

// The state travels before the publication parameters; the synchronisation mark stays here.
using ParticuliersOrdreServeurDonnees =
    TChampsParticuliers<&TypeServeurDonnees::ParametresPublication, &TypeServeurDonnees::Etat,
                        &TypeServeurDonnees::Synchronise>;

void TOrdreModificationServeurDonnees::TransfererArticle(TChampsPersistants& A)
{
    using S = TypeServeurDonnees;
    TransfererChampsDecrits<ParticuliersOrdreServeurDonnees>(A, FArticle, [&](auto D) {
        if constexpr (EstChamp<&S::ParametresPublication, decltype(D)>) {
            ChampOrdreNomme<&S::Etat>(A, FArticle);
            ChampsPublication(A, FArticle.ParametresPublication, false);
        }
    });
}

void TOrdreModificationServeurDonnees::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (IgnorerSurBaseDeReference())
        return;
    TBaseXiUTI* base = Base();
    Appliquer(*this, base ? base->XiServeurDonnees() : nullptr, FArticle, &NotifierChangementServeursDonnees);
}

// --- secondary servers ----------------------------------------------------------------------------

TOrdreModificationServeurSecondaire::TOrdreModificationServeurSecondaire(bool AAutoLiberation)
    : TOrdreModificationBaseUtilisateurs(AAutoLiberation)
{}

TOrdreModificationServeurSecondaire::TOrdreModificationServeurSecondaire(IInterlocuteur* AInterlocuteur,
                                                                         const TypeServeurSecondaire& AArticle,
                                                                         uint32_t AIdent, TypeGenreModifBU AGenre)
    : TOrdreModificationBaseUtilisateurs(AInterlocuteur, AIdent, AGenre), FArticle(AArticle)
{}

using ParticuliersOrdreServeurSecondaire =
    TChampsParticuliers<&TypeServeurSecondaire::NumeroServeurDonnees, &TypeServeurSecondaire::ParametresPublication,
                        &TypeServeurSecondaire::Etat, &TypeServeurSecondaire::Synchronise>;

void TOrdreModificationServeurSecondaire::TransfererArticle(TChampsPersistants& A)
{
    using S = TypeServeurSecondaire;
    TBaseXiUTI* base = Base();
    TransfererChampsDecrits<ParticuliersOrdreServeurSecondaire>(A, FArticle, [&](auto D) {
        using TD = decltype(D);
        if constexpr (EstChamp<&S::NumeroServeurDonnees, TD>) {
            ChampReference(A, NomOrdre<&S::NumeroServeurDonnees>(), FArticle.NumeroServeurDonnees,
                           base ? base->XiServeurDonnees() : nullptr);
        } else if constexpr (EstChamp<&S::ParametresPublication, TD>) {
            ChampOrdreNomme<&S::Etat>(A, FArticle);
            ChampsPublication(A, FArticle.ParametresPublication, true);
        }
    });
}

void TOrdreModificationServeurSecondaire::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (IgnorerSurBaseDeReference())
        return;
    TBaseXiUTI* base = Base();
    Appliquer(*this, base ? base->XiServeurSecondaire() : nullptr, FArticle, &NotifierChangementServeursSecondaires);
}

// --- users ----------------------------------------------------------------------------------------

TOrdreModificationUtilisateur::TOrdreModificationUtilisateur(bool AAutoLiberation)
    : TOrdreModificationBaseUtilisateurs(AAutoLiberation)
{}

TOrdreModificationUtilisateur::TOrdreModificationUtilisateur(IInterlocuteur* AInterlocuteur,
                                                             const TypeUtilisateur& AArticle, uint32_t AIdent,
                                                             TypeGenreModifBU AGenre)
    : TOrdreModificationBaseUtilisateurs(AInterlocuteur, AIdent, AGenre), FArticle(AArticle)
{}

// The kind of user travels after AdminPotentiel, as a 4-byte ordinal; the password only to
// server kinds; the synchronisation mark stays here.
using ParticuliersOrdreUtilisateur =
    TChampsParticuliers<&TypeUtilisateur::GenreUtilisateur, &TypeUtilisateur::MotDePasse,
                        &TypeUtilisateur::AdminPotentiel, &TypeUtilisateur::NumeroOrpheal,
                        &TypeUtilisateur::Synchronise>;

void TOrdreModificationUtilisateur::TransfererArticle(TChampsPersistants& A)
{
    using U = TypeUtilisateur;
    TBaseXiUTI* base = Base();
    TransfererChampsDecrits<ParticuliersOrdreUtilisateur>(A, FArticle, [&](auto D) {
        using TD = decltype(D);
        if constexpr (EstChamp<&U::MotDePasse, TD>) {
            if (A.EnLecture() || EstGenreServeurBU(FGenreDestinataire)) {
                ChampStockage(A, NomOrdre<&U::MotDePasse>(), FArticle.MotDePasse);
            } else {
                // The password stays here: a valid ciphered empty value takes its place.
                TypeMotDePasseChiffre vide;
                vide.SetEnClair(QString());
                ChampStockage(A, NomOrdre<&U::MotDePasse>(), vide);
            }
        } else if constexpr (EstChamp<&U::AdminPotentiel, TD>) {
            ChampOrdreNomme<&U::AdminPotentiel>(A, FArticle);
            ChampOrdinal32(A, NomOrdre<&U::GenreUtilisateur>(), FArticle.GenreUtilisateur,
                           int32_t(TypeGenreUtilisateur::GU_Standard));
        } else if constexpr (EstChamp<&U::NumeroOrpheal, TD>) {
            ChampReference(A, NomOrdre<&U::NumeroOrpheal>(), FArticle.NumeroOrpheal,
                           base ? base->XiOrpheal() : nullptr);
        }
    });
}

void TOrdreModificationUtilisateur::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (IgnorerSurBaseDeReference())
        return;
    TBaseXiUTI* base = Base();
    Appliquer(*this, base ? base->XiUtilisateur() : nullptr, FArticle, &NotifierChangementUtilisateurs);
}

// --- groups ---------------------------------------------------------------------------------------

TOrdreModificationGroupeUtilisateurs::TOrdreModificationGroupeUtilisateurs(bool AAutoLiberation)
    : TOrdreModificationBaseUtilisateurs(AAutoLiberation)
{}

TOrdreModificationGroupeUtilisateurs::TOrdreModificationGroupeUtilisateurs(IInterlocuteur* AInterlocuteur,
                                                                           const TypeGroupeUtilisateurs& AArticle,
                                                                           uint32_t AIdent, TypeGenreModifBU AGenre)
    : TOrdreModificationBaseUtilisateurs(AInterlocuteur, AIdent, AGenre), FArticle(AArticle)
{}

// The level travels as a 4-byte ordinal, the rights as one byte array per kind of client
// ("DroitsZUB", "DroitsVIESCOLAIRE"); the connections allowed, the account and the
// synchronisation mark do not travel.
using ParticuliersOrdreGroupeUtilisateurs =
    TChampsParticuliers<&TypeGroupeUtilisateurs::Autorisations, &TypeGroupeUtilisateurs::ConnexionAutorisee,
                        &TypeGroupeUtilisateurs::Droits, &TypeGroupeUtilisateurs::Synchronise,
                        &TypeGroupeUtilisateurs::NumeroOrpheal>;

void TOrdreModificationGroupeUtilisateurs::TransfererArticle(TChampsPersistants& A)
{
    using G = TypeGroupeUtilisateurs;
    TransfererChampsDecrits<ParticuliersOrdreGroupeUtilisateurs>(A, FArticle, [&](auto D) {
        using TD = decltype(D);
        if constexpr (EstChamp<&G::Autorisations, TD>) {
            ChampOrdinal32(A, NomOrdre<&G::Autorisations>(), FArticle.Autorisations,
                           int32_t(TypeGenreAutorisation::GA_Consult));
        } else if constexpr (EstChamp<&G::Droits, TD>) {
            ChampOctets(A, QStringLiteral("DroitsZUB"), FArticle.Droits[TypeGenreClientMetier::GCM_ZUB]);
            ChampOctets(A, QStringLiteral("DroitsVIESCOLAIRE"),
                        FArticle.Droits[TypeGenreClientMetier::GCM_VIESCOLAIRE]);
        }
    });
    if (A.EnLecture()) {
        // Neither travels: the receiver's copy has them at their zero values.
        FArticle.ConnexionAutorisee = TypeConnexionAutoriseeGenreClientMetier{};
        FArticle.NumeroOrpheal = 0;
    }
}

void TOrdreModificationGroupeUtilisateurs::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (IgnorerSurBaseDeReference())
        return;
    TBaseXiUTI* base = Base();
    Appliquer(*this, base ? base->XiGroupeUtilisateurs() : nullptr, FArticle, &NotifierChangementGroupesUtilisateurs);
}

// --- assignments ----------------------------------------------------------------------------------

TOrdreModificationAffectationUtilisateur::TOrdreModificationAffectationUtilisateur(bool AAutoLiberation)
    : TOrdreModificationBaseUtilisateurs(AAutoLiberation)
{}

TOrdreModificationAffectationUtilisateur::TOrdreModificationAffectationUtilisateur(
    IInterlocuteur* AInterlocuteur, const TypeAffectationUtilisateur& AArticle, uint32_t AIdent,
    TypeGenreModifBU AGenre)
    : TOrdreModificationBaseUtilisateurs(AInterlocuteur, AIdent, AGenre), FArticle(AArticle)
{}

using ParticuliersOrdreAffectationUtilisateur =
    TChampsParticuliers<&TypeAffectationUtilisateur::NumeroServeurDonnees,
                        &TypeAffectationUtilisateur::NumeroGroupeUtilisateurs,
                        &TypeAffectationUtilisateur::NumeroUtilisateur, &TypeAffectationUtilisateur::Synchronise>;

void TOrdreModificationAffectationUtilisateur::TransfererArticle(TChampsPersistants& A)
{
    using F = TypeAffectationUtilisateur;
    TBaseXiUTI* base = Base();
    TransfererChampsDecrits<ParticuliersOrdreAffectationUtilisateur>(A, FArticle, [&](auto D) {
        using TD = decltype(D);
        if constexpr (EstChamp<&F::NumeroServeurDonnees, TD>)
            ChampReference(A, QString::fromUtf8(TD::name), FArticle.*TD::pointer,
                           base ? base->XiServeurDonnees() : nullptr);
        else if constexpr (EstChamp<&F::NumeroGroupeUtilisateurs, TD>)
            ChampReference(A, QString::fromUtf8(TD::name), FArticle.*TD::pointer,
                           base ? base->XiGroupeUtilisateurs() : nullptr);
        else if constexpr (EstChamp<&F::NumeroUtilisateur, TD>)
            ChampReference(A, QString::fromUtf8(TD::name), FArticle.*TD::pointer,
                           base ? base->XiUtilisateur() : nullptr);
    });
}

void TOrdreModificationAffectationUtilisateur::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    if (IgnorerSurBaseDeReference())
        return;
    TBaseXiUTI* base = Base();
    Appliquer(*this, base ? base->XiAffectationUtilisateur() : nullptr, FArticle,
              &NotifierChangementAffectationsUtilisateurs);
}

void InitialiserUniteOrdresModificationBaseUtilisateurs()
{
    for (TClass classe : {TOrdreModificationServeurDonnees::Classe(), TOrdreModificationServeurSecondaire::Classe(),
                          TOrdreModificationUtilisateur::Classe(), TOrdreModificationGroupeUtilisateurs::Classe(),
                          TOrdreModificationAffectationUtilisateur::Classe()})
        TObjetSerialisable::GetMetaInfoClasse(classe);
}

} // namespace orv
