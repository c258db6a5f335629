/*
 * Exercises commands from the object to its bytes and back to its effect on another base, for
 * article changes, base parameters and notifications. A source base journals or serialises a
 * command as a "CMD" section; the reader of a second base replays it, its serialisation context
 * turning the item name in the bytes into that base's own item, which executes the command. Two
 * kinds of failure are kept apart: a malformed section raises EExceptionLectureStream and nothing
 * is applied, while a command that fails in execution is reported in the returned error and the
 * others go on.
 */
#include "serialisation/ContexteSerialisation.h"
#include "serialisation/tests/BancBinaire.h"
#include "tables/file/CommandeModificationArticle.h"
#include "tables/file/CommandeModificationParametreBase.h"
#include "tables/file/CommandeNotification.h"
#include "tables/file/DictionnaireParametres.h"
#include "tables/file/LectureEcritureCommandesModifications.h"
#include "tables/file/NetDatabaseFormatter.h"
#include "tables/file/NetDonneeNotification.h"
#include "tables/file/NetException.h"
#include "tables/file/NetParametresBase.h"
#include "tables/file/tests/TablesEssai.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace orv {

namespace {

class TListeFormateursEssai : public TListeNetFormatterClass
{
    ORV_CLASSE(TListeFormateursEssai, TListeNetFormatterClass)
protected:
    void DeclarerClasses() override
    {
        FClasseParDefaut = TNetDatabaseFormatter::Classe();
        FClassesLecture = {TNetDatabaseFormatter::Classe()};
    }
};

using TLecteurPossede = TObjetPossede<TLectureEcritureCommandesModifications>;

// Copies the bytes out, so the result stays valid when ACommande is serialised into again, as the
// base-parameter test does in its loop.
QByteArray Octets(const TypeCommandeSerialisee& ACommande)
{
    return QByteArray(reinterpret_cast<const char*>(ACommande.Flux.data()), ACommande.Flux.Length());
}

// The reader is given a view of AOctets, not a copy made here, so the bytes must live until the
// call returns. A null result means that no command failed; commands that failed come back inside
// the error, while a malformed section leaves as an exception.
Ref<IErreur> Rejouer(TLectureEcritureCommandesModifications* ALecteur, const QByteArray& AOctets)
{
    Ref<IErreur> erreur;
    ALecteur->LireCommandes(
        TOpenArray<uint8_t>(reinterpret_cast<const uint8_t*>(AOctets.constData()), size_t(AOctets.size())), erreur);
    return erreur;
}

// A database whose items are known to its context by name and journal into Commandes.
struct TBaseCommandes
    : TBaseEssaiDe<TNetXiAvecCommandes<TNetXiGroupesEssai>, TNetXiAvecCommandes<TNetXiUtilisateursEssai>>
{
    // Runs once the members below are built, which the pointers taken here rely on. The names are
    // those the sections carry: a section naming an item absent from the context cannot be
    // replayed. Both items share one reader and one list, so Commandes keeps the changes of the
    // two tables in the order they were made, and since its address is handed out the struct must
    // stay where it was built.
    TBaseCommandes()
    {
        Contexte->SetObjetNomme(QStringLiteral("GROUPES"), NetGroupes);
        Contexte->SetObjetNomme(QStringLiteral("UTILISATEURS"), NetUtilisateurs);
        NetGroupes->Lecteur = NetUtilisateurs->Lecteur = Lecteur.get();
        NetGroupes->Commandes = NetUtilisateurs->Commandes = &Commandes;
    }

    // Every command section journaled so far, end to end.
    QByteArray Octets() const
    {
        QByteArray octets;
        // The qualified name is needed: inside the struct, Octets alone finds the member, which
        // hides the free function.
        for (const TypeCommandeSerialisee& commande : Commandes)
            octets.append(::orv::Octets(commande));
        return octets;
    }
    Ref<IErreur> Rejouer(const QByteArray& AOctets) { return ::orv::Rejouer(Lecteur.get(), AOctets); }
    // Returns the article's number, not its ident; the ident is passed as 0 and given by the
    // table, 1 for the first group of a new base.
    uint32_t Groupe(const QString& ANom)
    {
        TypeGroupeEssai groupe{0, ANom};
        return Groupes->CreerArticle(groupe);
    }

    Ref<IListeNetFormatterClass> Liste{Creer<TListeFormateursEssai>()};
    Ref<IContexteSerialisation> Contexte{Creer<TContexteSerialisation>()};
    TLecteurPossede Lecteur{Creer<TLectureEcritureCommandesModifications>(Liste.get(), Contexte.get())};
    std::vector<TypeCommandeSerialisee> Commandes;
};

QStringList Messages(const Ref<IResultat>& AResultat)
{
    QStringList messages;
    if (AResultat)
        for (const Ref<IResultat>& resultat : AResultat->GetTousSousResultats())
            messages.push_back(resultat->GetMessage());
    return messages;
}

// The section of the creation of group 1 "Profs", written out from the layouts.
const QByteArray SectionCreationProfs = Hexa("03000000 434D44")                 // "CMD"
                                        + Hexa("2E000000")                      // C = 46 bytes follow
                                        + Hexa("02000000 4D41")                 // the alias "MA"
                                        + Hexa("07000000 47524F55504553")       // the item "GROUPES"
                                        + Hexa("00000000")                      // kind C
                                        + Hexa("15000000")                      // the article: 21 bytes
                                        + Hexa("01000000")                      // its ident
                                        + Hexa("08000000")                      // the stored record's memory size
                                        + Hexa("01000000 05000000 50726F6673"); // ident, "Profs"

const QString ErreurChargement = QStringLiteral("LireCommande  : Erreur chargement");

} // namespace

// Fixes the bytes of a journaled creation, then reads them twice by hand through the formatter
// before replaying them through the reader. The hand reading only builds the command, so the
// destination is still empty when the replay creates the group.
TEST(CommandeModification, AnArticleCommandIsTheSectionOfItsLayoutAndReadsBackUndecodedUntilAsked)
{
    TBaseCommandes source;
    source.Groupe(QStringLiteral("Profs"));
    ASSERT_EQ(source.Commandes.size(), 1u);
    EXPECT_EQ(source.Octets(), SectionCreationProfs);
    EXPECT_TRUE(source.Commandes[0].Actions.Contient(TypeActionCommandeSerialisee::ACS_EcritureDansFichier));
    EXPECT_TRUE(source.Commandes[0].Actions.Contient(TypeActionCommandeSerialisee::ACS_DiffusionClient));

    // Read by the database formatter: the article stays undecoded until asked, and a command
    // never inspected goes with its kept stream.
    TBaseCommandes destination;
    for (bool inspecter : {true, false}) {
        TBanc banc(SectionCreationProfs);
        TObjetPossede<TNetFormatter> formateur(
            TNetFormatter::CreerSurFormateur(TNetDatabaseFormatter::Classe(), banc.F()));
        formateur->SetContexte(destination.Contexte.get());
        ASSERT_TRUE(formateur->EstSectionCommande());
        TCommandeModification* lue = nullptr;
        Ref<IErreur> erreur;
        formateur->LireCommande(lue, erreur);
        // LireCommande hands over a raw pointer; the owner taken here frees the command at the end
        // of each turn.
        TObjetPossede<TCommandeModification> commande(lue);
        EXPECT_FALSE(erreur);
        // The section is consumed whole although its article is not decoded yet: the command has
        // kept the article's bytes, so a following section could be read at once.
        EXPECT_EQ(banc.Flux.Restant(), 0);
        auto* article = dynamic_cast<TCommandeModificationArticle*>(commande.get());
        ASSERT_TRUE(article);
        EXPECT_EQ(article->GetDonnee(), destination.NetGroupes);
        EXPECT_EQ(article->GetGenre(), TypeNetCommande::C);
        if (inspecter) {
            EXPECT_EQ(article->GetIdent(), 1u);
            EXPECT_EQ(*static_cast<TypeGroupeEssai*>(article->GetConteneurArticle()->FAdresseValeur),
                      (TypeGroupeEssai{1, QStringLiteral("Profs")}));
        }
    }

    EXPECT_FALSE(destination.Rejouer(SectionCreationProfs));
    EXPECT_EQ(ParIdent(destination.Groupes), ParIdent(source.Groupes));
    EXPECT_TRUE(destination.Commandes.empty());
}

// Replays a mix of creations, changes and a deletion: two groups, alice, bob, the renamed group,
// the changed bob, alice's removal and chloé, which makes the eight commands counted below. Bob
// and chloé remain.
TEST(CommandeModification, ChangesReplayedOnAnotherBaseGiveTheSameArticles)
{
    TBaseCommandes source;
    const uint32_t profs = source.Groupe(QStringLiteral("Profs"));
    const uint32_t eleves = source.Groupe(QStringLiteral("Élèves"));
    TypeUtilisateurEssai alice{0, QStringLiteral("alice"), {}, profs, {}};
    const uint32_t numeroAlice = source.Utilisateurs->CreerArticle(alice);
    TypeUtilisateurEssai bob{0, QStringLiteral("bob"), {QStringLiteral("b")}, eleves, {profs, 0}};
    const uint32_t numeroBob = source.Utilisateurs->CreerArticle(bob);
    TypeGroupeEssai groupe{0, QStringLiteral("Enseignants")};
    // GetArticle overwrites the whole record, the name included, so the new name is set after it;
    // reading first gives ModifierArticle a record that carries the article's ident.
    source.Groupes->GetArticle(profs, groupe);
    groupe.Nom = QStringLiteral("Enseignants");
    source.Groupes->ModifierArticle(profs, groupe);
    source.Utilisateurs->GetArticle(numeroBob, bob);
    bob.Login = QStringLiteral("robert");
    bob.Invites = {eleves, profs};
    source.Utilisateurs->ModifierArticle(numeroBob, bob);
    source.Utilisateurs->SupprimerArticle(numeroAlice);
    TypeUtilisateurEssai chloe{0, QStringLiteral("chloé"), {}, eleves, {}};
    source.Utilisateurs->CreerArticle(chloe);
    ASSERT_EQ(source.Commandes.size(), 8u);

    TBaseCommandes destination;
    EXPECT_FALSE(destination.Rejouer(source.Octets()));
    EXPECT_EQ(ParIdent(destination.Groupes), ParIdent(source.Groupes));
    // The groups were made in the same order: their numbers match too.
    EXPECT_EQ(ParIdent(destination.Utilisateurs), ParIdent(source.Utilisateurs));
    EXPECT_EQ(ParIdent(destination.Utilisateurs).size(), 2u);
    EXPECT_EQ(destination.Utilisateurs->DernierIdent(), source.Utilisateurs->DernierIdent());
    // A replayed change is applied, not journaled again.
    EXPECT_TRUE(destination.Commandes.empty());

    // Nothing to replay executes nothing; the work stream is left empty for the next use.
    TBaseCommandes vide;
    EXPECT_FALSE(vide.Rejouer(QByteArray()));
    EXPECT_EQ(vide.Groupes->NombreArticles(), 0);
    vide.Groupe(QStringLiteral("Profs"));
    EXPECT_EQ(vide.Octets(), SectionCreationProfs);
}

// Follows the link in both directions: from a command class to its meta-information and its alias,
// then from the alias name back to the class. Repeated lookups must return the very same objects,
// hence the comparison of pointers rather than of names.
TEST(CommandeModification, EachCommandClassIsLinkedToItsAliasOnce)
{
    struct TCas
    {
        TClass Classe;
        const char* Alias;
    } cas[] = {{TCommandeModificationArticle::Classe(), "MA"},
               {TCommandeModificationParametreBase::Classe(), "MP"},
               {TCommandeNotification::Classe(), "NO"}};
    for (const TCas& c : cas) {
        Ref<IMetaInfoClasse> meta = TCommandeModification::GetMetaInfoClasse(c.Classe);
        Ref<IAvecAliasCommande> avecAlias = Supports<IAvecAliasCommande>(meta);
        ASSERT_TRUE(avecAlias) << c.Alias;
        Ref<IMetaInfo> alias = avecAlias->GetAlias();
        ASSERT_TRUE(alias);
        EXPECT_EQ(alias->GetNom(), QString::fromLatin1(c.Alias));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(TCommandeModification::GetMetaInfoClasse(c.Classe).get(), meta.get());
            EXPECT_EQ(Supports<IAvecAliasCommande>(meta).get(), avecAlias.get());
        }
        // Found by its name alone, so registered once, and leading back to the class.
        EXPECT_EQ(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(c.Alias)).get(), alias.get());
        Ref<IAliasCommande> versCommande = Supports<IAliasCommande>(alias);
        ASSERT_TRUE(versCommande);
        EXPECT_EQ(versCommande->GetMetaInfoCommande().get(), static_cast<IMetaInfo*>(meta.get()));
    }
}

namespace {

// Turns each call into one line of text, value, count, title and duration, for instance "7 2 Année
// 52". The parameters are fetched by name and type, so a set that lost one or changed its type
// raises here instead of being recorded.
class TDetenteurEssai : public TObjetInterfacable, public IDetenteurParametresBase
{
    ORV_CLASSE(TDetenteurEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IDetenteurParametresBase)
public:
    void AppliquerParametres(int32_t AValeur, TDictionnaireParametres* AParametres) override
    {
        Appels.push_back(QStringLiteral("%1 %2 %3 %4")
                             .arg(AValeur)
                             .arg(AParametres->Count())
                             .arg(AParametres->GetString(QStringLiteral("Titre")))
                             .arg(AParametres->GetInteger(QStringLiteral("Duree"))));
    }
    QStringList Appels;
};

// The same arrangement as TBaseCommandes around the base-parameter item, without tables. Donnee
// takes the address of Base, and Lecteur the pointers of Liste and Contexte, so the order of
// declaration counts.
struct TBaseParametres
{
    TBaseParametres() { Contexte->SetObjetNomme(TNetDonneeParametresBase::NomDonnee(), Donnee.get()); }
    TNetBase Base;
    TObjetPossede<TNetDonneeParametresBase> Donnee{Creer<TNetDonneeParametresBase>(&Base)};
    Ref<IListeNetFormatterClass> Liste{Creer<TListeFormateursEssai>()};
    Ref<IContexteSerialisation> Contexte{Creer<TContexteSerialisation>()};
    TLecteurPossede Lecteur{Creer<TLectureEcritureCommandesModifications>(Liste.get(), Contexte.get())};
};

} // namespace

// Sends the same two parameters to three sets: one with a holder, one registered with a null
// holder and one that the destination does not know. The last two are passed over without an
// error, so the single recorded call is that of "Calendrier".
TEST(CommandeModification, ABaseParameterCommandReachesTheHolderOfItsSetOnAnotherBase)
{
    TBaseParametres source;
    Ref<TParametreString> titre = CreerRef<TParametreString>();
    titre->SetNom(QStringLiteral("Titre"));
    titre->SetValeur(QStringLiteral("Année"));
    Ref<TParametreInteger> duree = CreerRef<TParametreInteger>();
    duree->SetNom(QStringLiteral("Duree"));
    duree->SetValeur(52);
    const std::vector<Ref<ICustomParametre>> parametres{Ref<ICustomParametre>(titre.get()),
                                                        Ref<ICustomParametre>(duree.get())};
    TypeCommandeSerialisee serialisee;
    QByteArray octets;
    for (const char* jeu : {"Calendrier", "SansDetenteur", "Inconnu"}) {
        TObjetPossede<TCommandeModificationParametreBase> commande(
            Creer<TCommandeModificationParametreBase>(source.Donnee.get(), QString::fromLatin1(jeu), 7, parametres));
        source.Lecteur->SerialiserCommande(commande.get(), serialisee);
        octets.append(Octets(serialisee));
    }
    // "CMD", the size, then the alias and the item.
    EXPECT_TRUE(octets.startsWith(Hexa("03000000 434D44")));
    // Offset 11 is just after the mark and the size: 4 + 3 bytes for "CMD" and its length, 4 for
    // the size. The 19 bytes compared are 4 + 2 for the alias and 4 + 9 for the item name.
    EXPECT_EQ(octets.mid(11, 19), Hexa("02000000 4D50 09000000") + "PARAMBASE");

    TBaseParametres destination;
    Ref<TDetenteurEssai> detenteur = CreerRef<TDetenteurEssai>();
    destination.Donnee->EnregistrerJeuParametres(QStringLiteral("Calendrier"),
                                                 Ref<IDetenteurParametresBase>(detenteur.get()));
    destination.Donnee->EnregistrerJeuParametres(QStringLiteral("SansDetenteur"), nullptr);
    EXPECT_FALSE(Rejouer(destination.Lecteur.get(), octets));
    EXPECT_EQ(detenteur->Appels, QStringList({QStringLiteral("7 2 Année 52")}));

    // The item applies base-parameter commands only.
    TBaseEssai tables;
    TObjetPossede<TCommandeModificationArticle> article(
        Creer<TCommandeModificationArticle>(tables.NetGroupes, TypeNetCommande::C, 0));
    Ref<IErreur> erreur;
    EXPECT_THROW(destination.Donnee->ExecuterCommande(article.get(), erreur), EInvalidCast);
}

// Each damaged section is replayed on a new base and must raise with no group created. The
// creation that follows doubles as a check on the idents: its bytes equal the reference only if
// the group gets ident 1, so a refused replay must not have used one up.
TEST(CommandeModification, SectionsThatAreNotExactlyOneKnownCommandAreRefusedBeforeAnythingIsApplied)
{
    // Offsets in the 57 bytes of the section: size at 7, alias letters at 15, item name at 21,
    // kind at 28, article length at 32, article from 36 on. Each replacement below keeps the total
    // length, so the size of 46 still holds and only the altered field is wrong.
    const QByteArray& s = SectionCreationProfs;
    QByteArray articleTropLong = s;
    articleTropLong.replace(32, 4, Hexa("F0FFFF7F"));
    QByteArray itemInconnu = s;
    itemInconnu.replace(21, 7, "GROUPEX");
    QByteArray aliasInconnu = s;
    aliasInconnu.replace(15, 2, "MX");
    QByteArray genreInconnu = s;
    genreInconnu.replace(28, 4, Hexa("03000000"));
    // The size is tried one below and one above the 46 bytes of the command, 2D being 45 and 2F
    // 47, the latter with a byte added so that the stream does hold them. The article's length
    // goes from 21 to 22 with a whole section behind it, so the extra byte exists and only the
    // section's end can stop the reading.
    struct TCas
    {
        const char* Nom;
        QByteArray Octets;
        const char* Cause;
    } cas[] = {
        {"negative size", s.left(7) + Hexa("FFFFFFFF") + s.mid(11), "Erreur de lecture du flux"},
        {"size beyond the end", s.left(7) + Hexa("FFFFFF7F") + s.mid(11), "Erreur de lecture du flux"},
        {"size short of the command", s.left(7) + Hexa("2D000000") + s.mid(11), nullptr},
        {"size past the command", s.left(7) + Hexa("2F000000") + s.mid(11) + Hexa("00"), nullptr},
        // Its article's stream would run past the section, into the next one.
        {"article past the section", s.left(32) + Hexa("16000000") + s.mid(36) + s, nullptr},
        {"article count beyond the end", articleTropLong, "Erreur de lecture du flux"},
        {"unknown item", itemInconnu, "La commande de modification vise la netdonnee GROUPEX, inconnue de la base"},
        {"unknown alias", aliasInconnu, "Les méta-informations de nom \"MX\" sont incomplètes ou manquantes."},
        {"unknown kind", genreInconnu, "Genre de commande d'article inconnu : 3"},
    };
    std::vector<TCas> tous(std::begin(cas), std::end(cas));
    // From 7 bytes on the "CMD" mark is whole, so a complete section must follow; the 50 cuts go
    // from a missing size to a name that lacks its last letter.
    for (int taille = 7; taille < s.size(); ++taille)
        tous.push_back({"truncated", s.left(taille), nullptr});
    for (const TCas& c : tous) {
        TBaseCommandes destination;
        try {
            destination.Rejouer(c.Octets);
            ADD_FAILURE() << c.Nom << " " << c.Octets.size();
        } catch (const EExceptionLectureStream& E) {
            EXPECT_EQ(E.Message(), ErreurChargement) << c.Nom;
            if (c.Cause) {
                EXPECT_TRUE(Messages(E.Resultat()).contains(QString::fromUtf8(c.Cause))) << c.Nom;
            }
        }
        EXPECT_EQ(destination.Groupes->NombreArticles(), 0) << c.Nom;
        // The work stream was emptied: the reader serves again as before.
        destination.Groupe(QStringLiteral("Profs"));
        EXPECT_EQ(destination.Octets(), SectionCreationProfs) << c.Nom;
    }
}

// The stream holds five things in order: Profs, Profs again, Élèves, Invités and two stray bytes.
// The second, the fourth and the last each yield one message, in that order, while Profs and
// Élèves are created.
TEST(CommandeModification, AReplayReportsTheCommandsThatFailedAndAppliesTheOthers)
{
    TBaseCommandes source;
    source.Groupe(QStringLiteral("Profs"));
    source.Groupe(QStringLiteral("Élèves"));
    source.Groupe(QStringLiteral("Invités"));
    const QByteArray profs = Octets(source.Commandes[0]);

    TBaseCommandes destination;
    destination.NetGroupes->SurExecution = [](TCommandeModificationArticle* ACommande) {
        // Idents were given in order of creation at the source, so 3 is "Invités"; the exception
        // plays an item that fails in the middle of a replay.
        if (ACommande->GetIdent() == 3)
            throw Exception(QStringLiteral("Invités refusés"));
    };
    // "Profs" twice: its second creation is refused by the unique names; bytes at the end that
    // are no section are reported too.
    const Ref<IErreur> erreur = destination.Rejouer(profs + source.Octets() + Hexa("0102"));
    ASSERT_TRUE(erreur);
    EXPECT_EQ(erreur->GetMessage(), QStringLiteral("Erreur de rejeu des commandes"));
    const QStringList messages = Messages(erreur);
    // Has to be fatal, since the lines below index the three messages.
    ASSERT_EQ(messages.size(), 3) << messages.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Impossible de créer un article (GROUPES) - Erreur = ")))
        << messages[0].toStdString();
    EXPECT_EQ(messages[1], QStringLiteral("Invités refusés"));
    EXPECT_EQ(messages[2], QStringLiteral("2 octets en fin de flux ne forment pas une commande"));
    EXPECT_EQ(ParIdent(destination.Groupes).size(), 2u);
    EXPECT_EQ(destination.Groupes->NumeroParIdent(3), 0u);
}

namespace {

// Records each invocation; raises the message it is given instead, when there is one.
class TInvocateurEssai : public TObjetInterfacable, public IInvocationViaProxy
{
    ORV_CLASSE(TInvocateurEssai, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IInvocationViaProxy)
public:
    // Refusal comes before recording, so a refused call leaves Appels as it was. A recorded line
    // holds the GUID, the method index, the option, the request in hexadecimal and the length of
    // the annex data, which is enough to compare a replayed call with the original.
    void InvoquerViaProxy(const TGUID& AService, int32_t AIndexMethode, int32_t AOption, const TByteDynArray& ARequete,
                          const TByteDynArray& ADonneesAnnexes, TByteDynArray& AReponse) override
    {
        if (!Refus.isEmpty())
            throw Exception(Refus);
        Appels.push_back(QStringLiteral("%1 %2 %3 %4 %5")
                             .arg(GUIDToString(AService))
                             .arg(AIndexMethode)
                             .arg(AOption)
                             .arg(QString::fromLatin1(
                                 QByteArray(reinterpret_cast<const char*>(ARequete.data()), ARequete.Length()).toHex()))
                             .arg(ADonneesAnnexes.Length()));
        AReponse.SetLength(4);
    }
    QStringList Appels;
    QString Refus;
};

struct TBaseNotifications
{
    TBaseNotifications() { Contexte->SetObjetNomme(TNetDonneeNotification::NomDonnee(), Donnee.get()); }
    TNetBase Base;
    Ref<TInvocateurEssai> Invocateur{CreerRef<TInvocateurEssai>()};
    TObjetPossede<TNetDonneeNotification> Donnee{
        Creer<TNetDonneeNotification>(&Base, Ref<IInvocationViaProxy>(Invocateur.get()))};
    Ref<IListeNetFormatterClass> Liste{Creer<TListeFormateursEssai>()};
    Ref<IContexteSerialisation> Contexte{Creer<TContexteSerialisation>()};
    TLecteurPossede Lecteur{Creer<TLectureEcritureCommandesModifications>(Liste.get(), Contexte.get())};
};

// Sixteen different bytes, so the serialised order can be read off: the first three groups come
// out reversed, 04030201 0605 0807, and the last eight bytes as written.
constexpr TGUID ServiceEssai = "{01020304-0506-0708-090A-0B0C0D0E0F10}"_guid;

TByteDynArray OctetsDe(const QByteArray& AOctets)
{
    TByteDynArray octets;
    octets.SetLength(int32_t(AOctets.size()));
    // An empty array may have no data at all, and memcpy must not be given a null pointer even for
    // zero bytes.
    if (!AOctets.isEmpty())
        std::memcpy(octets.DonneesPrivees(), AOctets.constData(), size_t(AOctets.size()));
    return octets;
}

QByteArray SerialiserNotification(TBaseNotifications& ABase, const QByteArray& ARequete,
                                  TypeCommandeSerialisee& ASerialisee)
{
    TObjetPossede<TCommandeNotification> commande(
        Creer<TCommandeNotification>(ABase.Donnee.get(), ServiceEssai, 5, OctetsDe(ARequete)));
    ABase.Lecteur->SerialiserCommande(commande.get(), ASerialisee);
    return Octets(ASerialisee);
}

} // namespace

// An article creation carries the file-writing action as well; a notification carries the client
// one alone. The expected length is one byte followed by three zeros, which fits requests under
// 256 bytes, here 0 and 3. In the replayed call the option is 0 and the annex data are empty, so
// the request "AABBCC" is recorded as the GUID followed by "5 0 aabbcc 0".
TEST(CommandeNotification, ANotificationIsReplayedOnAnotherBaseAsTheSameCallForTheClientsOnly)
{
    struct TCas
    {
        const char* Nom;
        QByteArray Requete;
    } cas[] = {{"empty request", QByteArray()}, {"request", Hexa("AABBCC")}};
    for (const TCas& c : cas) {
        TBaseNotifications source;
        TypeCommandeSerialisee serialisee;
        const QByteArray octets = SerialiserNotification(source, c.Requete, serialisee);
        EXPECT_EQ(serialisee.Actions, TypeActionsCommandeSerialisee{TypeActionCommandeSerialisee::ACS_DiffusionClient})
            << c.Nom;
        // After "CMD" and the size: the alias, the item, the GUID, the index, the length, the bytes.
        EXPECT_EQ(octets.mid(11), Hexa("02000000 4E4F 0D000000") + "NOTIFICATIONS" +
                                      Hexa("04030201 0605 0807 090A0B0C0D0E0F10 05000000") +
                                      QByteArray(1, char(c.Requete.size())) + Hexa("000000") + c.Requete)
            << c.Nom;

        TBaseNotifications destination;
        EXPECT_FALSE(Rejouer(destination.Lecteur.get(), octets)) << c.Nom;
        EXPECT_EQ(destination.Invocateur->Appels,
                  QStringList({GUIDToString(ServiceEssai) + QStringLiteral(" 5 0 ") +
                               QString::fromLatin1(c.Requete.toHex()) + QStringLiteral(" 0")}))
            << c.Nom;
        EXPECT_TRUE(source.Invocateur->Appels.isEmpty()) << c.Nom;
    }
}

TEST(CommandeNotification, ARequestLengthTheSectionCannotHoldIsRefusedBeforeAnythingIsInvoked)
{
    TBaseNotifications source;
    TypeCommandeSerialisee serialisee;
    const QByteArray s = SerialiserNotification(source, Hexa("AABBCC"), serialisee);
    // The request length sits just before its three bytes, at the end of the section.
    const qsizetype longueur = s.size() - 7;
    // The section holds three bytes of request, so 4 is the smallest length that runs past it. The
    // two negative values are -1 and the lowest 32-bit integer, and FFFFFF7F is the highest one,
    // where adding a position to the length would overflow.
    struct TCas
    {
        const char* Nom;
        const char* Longueur;
    } cas[] = {
        {"negative", "FFFFFFFF"},
        {"most negative", "00000080"},
        {"one past the end", "04000000"},
        {"far beyond the end", "FFFFFF7F"},
    };
    for (const TCas& c : cas) {
        QByteArray octets = s;
        octets.replace(longueur, 4, Hexa(c.Longueur));
        TBaseNotifications destination;
        try {
            Rejouer(destination.Lecteur.get(), octets);
            ADD_FAILURE() << c.Nom;
        } catch (const EExceptionLectureStream& E) {
            EXPECT_EQ(E.Message(), ErreurChargement) << c.Nom;
        }
        EXPECT_TRUE(destination.Invocateur->Appels.isEmpty()) << c.Nom;
    }
    // Cut anywhere inside the command, the section is refused too.
    for (qsizetype taille = 7; taille < s.size(); ++taille) {
        TBaseNotifications destination;
        EXPECT_THROW(Rejouer(destination.Lecteur.get(), s.left(taille)), EExceptionLectureStream) << taille;
        EXPECT_TRUE(destination.Invocateur->Appels.isEmpty()) << taille;
    }
}

// Calls the item directly, without the reader, which gathers execution failures into its error.
// Here the invoker's exception must come out with its message unchanged.
TEST(CommandeNotification, TheItemInvokesNotificationsOnlyAndLetsTheInvocationsFailureGoOn)
{
    TBaseNotifications base;
    TObjetPossede<TCommandeNotification> notification(
        Creer<TCommandeNotification>(base.Donnee.get(), ServiceEssai, 2, TByteDynArray()));
    base.Invocateur->Refus = QStringLiteral("Service non recensé %1").arg(GUIDToString(ServiceEssai));
    Ref<IErreur> erreur;
    try {
        base.Donnee->ExecuterCommande(notification.get(), erreur);
        ADD_FAILURE();
    } catch (const Exception& E) {
        EXPECT_EQ(E.Message(), base.Invocateur->Refus);
    }

    TBaseEssai tables;
    TObjetPossede<TCommandeModificationArticle> article(
        Creer<TCommandeModificationArticle>(tables.NetGroupes, TypeNetCommande::C, 0));
    // With the refusal cleared, a call reaching the invoker would be recorded, so the empty list
    // shows that the article command was stopped before it.
    base.Invocateur->Refus.clear();
    EXPECT_THROW(base.Donnee->ExecuterCommande(article.get(), erreur), EInvalidCast);
    EXPECT_TRUE(base.Invocateur->Appels.isEmpty());
}

} // namespace orv
