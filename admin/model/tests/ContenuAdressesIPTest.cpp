// The local IP addresses of a server as list rows: every change writes the whole list, sorted
// and without duplicates, a refused change writes nothing, and a disabled list shows nothing.

#include "admin/model/ContenuAdressesIP.h"
#include "admin/model/tests/BaseAdminEssai.h"

#include <deque>

using namespace orv;
using namespace orv::essai;
using namespace Qt::StringLiterals;

namespace {

// Runs TContenuAffAdresseIP, attached to a TListeSelec, against the base the parent fixture opens.
// Stocker writes a starting list through the service and then attaches the content; a test queues
// typed texts in Saisies and calls the creation, edit or deletion entry point. The Saisie hook
// stands for the input box: it logs the proposed text in Initiales and answers from the queue.
// Stockees reads the addresses back from the base, so what was written can be compared with the
// rows and with Contenu.Adresses().
class ContenuAdressesIP : public BaseAdminEssai
{
protected:
    void SetUp() override
    {
        BaseAdminEssai::SetUp();
        Contenu.Saisie = [this](const QRect&, int AMaxLength, QString& ATexte, TypeToucheDeValidation& ATouche) {
            EXPECT_EQ(AMaxLength, 255);
            // Logged before the queue is looked at, so an input that ends up cancelled leaves its
            // proposed text too.
            Initiales.push_back(ATexte);
            // An empty queue plays the user cancelling: ATexte and ATouche stay as they were.
            if (Saisies.empty())
                return false;
            ATexte = Saisies.front();
            Saisies.pop_front();
            ATouche = TypeToucheDeValidation::tvRetour;
            return true;
        };
    }

    // Stores the addresses as they are before the content is attached.
    void Stocker(uint32_t ADonnees, uint32_t ASecondaire, std::vector<QString> AAdresses)
    {
        // A data server number other than 0 wins over the secondary one, here and in Stockees, so
        // callers pass 0 for the side they don't use.
        Contenu.FNumeroServeurDonnees = ADonnees;
        Contenu.FNumeroServeurSecondaire = ASecondaire;
        if (ADonnees != 0) {
            ASSERT_TRUE(ModifierAdressesIpLocalesServeurDonnees(ADonnees, TOpenArray<QString>(AAdresses)));
        } else {
            ASSERT_TRUE(ModifierAdressesIpLocalesDonneesServeurSecondaire(ASecondaire, TOpenArray<QString>(AAdresses)));
        }
        // Attached only after the write, because the rows are taken at this point: attaching first
        // would leave the list without the addresses just stored.
        ASSERT_TRUE(Liste.AffecterContenu(&Contenu, olsLigneCreation | olsModification | olsSuppression));
    }

    std::vector<QString> Stockees() const
    {
        if (Contenu.FNumeroServeurDonnees != 0) {
            TypeServeurDonnees s;
            Base->XiServeurDonnees()->GetArticle(Contenu.FNumeroServeurDonnees, s);
            return s.ParametresPublication.AdressesIPLocale;
        }
        TypeServeurSecondaire s;
        Base->XiServeurSecondaire()->GetArticle(Contenu.FNumeroServeurSecondaire, s);
        return s.ParametresPublication.AdressesIPLocale;
    }

    // Title and text of every message shown.
    QStringList Textes()
    {
        QStringList t;
        for (const auto& m : Messages().Messages)
            t << m.Titre + u"|"_s + m.Texte;
        return t;
    }

    TContenuAffAdresseIP Contenu;
    TListeSelec Liste;
    std::deque<QString> Saisies;
    QStringList Initiales;
};

using V = std::vector<QString>;

TEST_F(ContenuAdressesIP, CreationAddsToTheStoredListSortedAsTexts)
{
    Stocker(ServeurArrete, 0, {u"192.168.1.5"_s});
    EXPECT_EQ(Liste.NombreLignes(), 1);
    // The blanks around the text are dropped before it is checked and stored.
    Saisies = {u" 10.0.0.2 "_s};
    Contenu.ValiderCreation(Liste, cValidationDebut);
    EXPECT_EQ(Initiales, QStringList{QString()});
    // Text order: both begin with "1", then "0" comes before "9", so the new address goes ahead of
    // the one already stored.
    EXPECT_EQ(Stockees(), (V{u"10.0.0.2"_s, u"192.168.1.5"_s}));
    EXPECT_EQ(Contenu.Adresses(), Stockees());
    EXPECT_EQ(Liste.NombreLignes(), 2);
    EXPECT_TRUE(Textes().isEmpty());

    // Only the start of the creation line opens an input.
    Saisies = {u"10.0.0.3"_s};
    Contenu.ValiderCreation(Liste, cValidationOk);
    EXPECT_EQ(Stockees().size(), 2u);
}

TEST_F(ContenuAdressesIP, CreationRereadsTheStoreAndRefusesAnAddressAlreadyThere)
{
    Stocker(0, Http, {u"10.0.0.1"_s});
    // Added elsewhere after the rows were taken.
    ASSERT_TRUE(
        ModifierAdressesIpLocalesDonneesServeurSecondaire(Http, TOpenArray<QString>(V{u"10.0.0.1"_s, u"10.0.0.9"_s})));
    Saisies = {u"10.0.0.9"_s};
    Contenu.ValiderCreation(Liste, cValidationDebut);
    EXPECT_EQ(Textes(), QStringList{u"Création impossible !|L'adresse IP est déjà dans la liste"_s});
    EXPECT_EQ(Stockees(), (V{u"10.0.0.1"_s, u"10.0.0.9"_s}));
    // Even a refused creation brings the rows up to date with the store: one row before, two now.
    EXPECT_EQ(Liste.NombreLignes(), 2);
}

TEST_F(ContenuAdressesIP, ModificationIntoAnotherRowsAddressIsRefusedEitherSide)
{
    for (int ligne : {0, 2}) {
        SCOPED_TRACE(ligne);
        Messages().Messages.clear();
        Stocker(ServeurArrete, 0, {u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s});
        Saisies = {u"10.0.0.2"_s};
        // The edit returns 1 when it is refused, just as when it succeeds, so the refusal shows in
        // the message and the store only.
        EXPECT_EQ(Contenu.EditerCellule(Liste, cEditSelecCellule, ligne, 0, QRect()), 1u);
        EXPECT_EQ(Textes(), QStringList{u"Modification impossible !|L'adresse IP est déjà dans la liste"_s});
        EXPECT_EQ(Stockees(), (V{u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s}));
    }
}

TEST_F(ContenuAdressesIP, ModificationWritesTheWholeListAndStartsFromTheRowsAddress)
{
    Stocker(ServeurArrete, 0, {u"10.0.0.1"_s, u"10.0.0.2"_s});
    Saisies = {u"172.16.0.1"_s};
    EXPECT_EQ(Contenu.EditerCellule(Liste, cEditSelecCellule, 0, 0, QRect()), 1u);
    EXPECT_EQ(Initiales, QStringList{u"10.0.0.1"_s});
    EXPECT_EQ(Stockees(), (V{u"10.0.0.2"_s, u"172.16.0.1"_s}));
    EXPECT_EQ(Contenu.Adresses(), Stockees());
}

TEST_F(ContenuAdressesIP, ATextThatIsNoAddressWritesNothing)
{
    const QString invalide = u"|Cette adresse IP n'est pas valide !"_s;
    Stocker(ServeurArrete, 0, {u"10.0.0.1"_s});
    // A host name, an address whose last number is over 255, and an empty text are refused alike.
    for (const QString& texte : {u"poste-web"_s, u"10.0.0.300"_s, u""_s}) {
        SCOPED_TRACE(texte.toStdString());
        Messages().Messages.clear();
        Saisies = {texte};
        Contenu.ValiderCreation(Liste, cValidationDebut);
        // The creation has consumed the queued text; without this refill the edit would count as
        // cancelled and give no message.
        Saisies = {texte};
        Contenu.EditerCellule(Liste, cEditSelecCellule, 0, 0, QRect());
        EXPECT_EQ(Textes(), (QStringList{invalide, invalide}));
        EXPECT_EQ(Stockees(), V{u"10.0.0.1"_s});
    }
    // A cancelled input is no change and no message.
    Messages().Messages.clear();
    // Both texts of the last pass are consumed, so the hook finds the queue empty and returns
    // false.
    Contenu.ValiderCreation(Liste, cValidationDebut);
    EXPECT_TRUE(Textes().isEmpty());
}

TEST_F(ContenuAdressesIP, DeletionWritesTheRowsLeftDownToNone)
{
    Stocker(0, Web, {u"10.0.0.1"_s, u"10.0.0.2"_s, u"10.0.0.3"_s});
    QString message;
    Contenu.GetMessageSuppression(Liste, {0, 2}, message);
    EXPECT_EQ(message, u"10.0.0.1, 10.0.0.3"_s);
    EXPECT_TRUE(Contenu.SupprimerLignes(Liste, {0, 2}));
    EXPECT_EQ(Stockees(), V{u"10.0.0.2"_s});
    EXPECT_TRUE(Contenu.SupprimerLignes(Liste, {0}));
    EXPECT_TRUE(Stockees().empty());
}

TEST_F(ContenuAdressesIP, AFailedWriteIsToldAndKeepsTheStoredList)
{
    Stocker(ServeurArrete, 0, {u"10.0.0.1"_s});
    // Nobody connected: the services refuse every write.
    Connecter(0);
    EXPECT_FALSE(Contenu.SupprimerLignes(Liste, {0}));
    Saisies = {u"10.0.0.2"_s};
    Contenu.ValiderCreation(Liste, cValidationDebut);
    EXPECT_EQ(Textes(), (QStringList{u"Suppression impossible !|Impossible de supprimer cette adresse IP"_s,
                                     u"Création impossible !|L'adresse IP est déjà dans la liste"_s}));
    EXPECT_EQ(Stockees(), V{u"10.0.0.1"_s});
}

TEST_F(ContenuAdressesIP, ADisabledListShowsNoAddressAndTheTitleNamesTheColumn)
{
    // Set before Stocker, since that is what attaches the content and fills the rows.
    Contenu.ListeActive = false;
    Stocker(ServeurArrete, 0, {u"10.0.0.1"_s});
    EXPECT_EQ(Liste.NombreLignes(), 0);
    QString titre;
    Contenu.GetTexteTitre(Liste, 0, titre);
    EXPECT_EQ(titre, u"Adresse IP"_s);
}

} // namespace
