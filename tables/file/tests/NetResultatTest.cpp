/*
 * Checks the results and exceptions with which tables and files report refusals: their messages,
 * the exception they raise and the bytes in which they travel. Refus builds a refusal with its
 * index text, TModeDebug switches the global option that decides how much of it the message shows,
 * and AllerRetour or a pair of TBanc carries an object through the formatter. Debug mode is
 * process-wide, so a test that depends on it sets it through the scope class, which puts the
 * former value back.
 */
#include "tables/file/NetResultat.h"
#include "foundation/MetaInfo.h"
#include "foundation/OptionsLibrairies.h"
#include "serialisation/tests/BancBinaire.h"
#include "tables/file/NetException.h"
#include "tables/file/tests/TablesEssai.h"

#include <gtest/gtest.h>

namespace orv {

namespace {

// Sets the library option "debug" for a scope.
class TModeDebug
{
public:
    // The old value is saved in the initializer list, before the body overwrites the option; the
    // other order would save the new value and restore nothing.
    explicit TModeDebug(bool AActif) : FAvant(OptionsLibrairies.debug) { OptionsLibrairies.debug = AActif; }
    ~TModeDebug() { OptionsLibrairies.debug = FAvant; }

private:
    bool FAvant;
};

// Works only for the refusals that carry an index text. An empty AInfosIndex means that no index
// caused the refusal, and a null ANetXi that its item is unknown.
template <class C>
Ref<C> Refus(const QString& AInfosIndex, TNetXi* ANetXi)
{
    Ref<C> refus = CreerRef<C>(ANetXi);
    refus->SetInfosIndex(AInfosIndex);
    return refus;
}

// Writes the exception to memory and rebuilds it from a copy of the bytes in a second bench, so
// the result shares nothing with AException. The caller owns the object returned.
template <class E>
TObjetPossede<E> AllerRetour(E& AException)
{
    TBanc ecriture;
    ecriture.F()->EcrireObjet(&AException, TFSTout::Classe());
    TBanc lecture(ecriture.Flux.Octets());
    return LireObjetDe<E>(lecture.F(), TFSTout::Classe());
}

} // namespace

TEST(NetResultat, RefusalsOfCreationAndModification)
{
    TBaseEssai base;
    const QString index = QStringLiteral("Index unique sur Login");
    {
        // Without debug the message stays the same with or without an index; the difference shows
        // in the kind of result. An index text turns the error into a cancellation, and Lever then
        // raises EResultatAnnulation.
        TModeDebug debug(false);
        auto sans = Refus<TResultatBaseCreationImpossible>(QString(), base.NetUtilisateurs);
        EXPECT_EQ(sans->GetMessage(), QStringLiteral("Cet article existe déjà"));
        EXPECT_TRUE(sans->EstErreur());
        EXPECT_FALSE(sans->EstAnnulation());
        EXPECT_THROW(sans->Lever(), EResultat);
        auto avec = Refus<TResultatBaseCreationImpossible>(index, base.NetUtilisateurs);
        EXPECT_EQ(avec->GetMessage(), QStringLiteral("Cet article existe déjà"));
        EXPECT_TRUE(avec->EstAnnulation());
        EXPECT_THROW(avec->Lever(), EResultatAnnulation);
    }
    // In debug the index text and the item's name are added after a colon. Without an index
    // nothing is added, even when the item is known.
    TModeDebug debug(true);
    EXPECT_EQ(Refus<TResultatBaseCreationImpossible>(index, base.NetUtilisateurs)->GetMessage(),
              QStringLiteral("Cet article existe déjà: Index unique sur Login (UTILISATEURS)"));
    EXPECT_EQ(Refus<TResultatBaseModificationImpossible>(index, nullptr)->GetMessage(),
              QStringLiteral("Modification impossible: Index unique sur Login (?\?\?)"));
    EXPECT_EQ(Refus<TResultatBaseModificationImpossible>(QString(), base.NetUtilisateurs)->GetMessage(),
              QStringLiteral("Modification impossible"));
    EXPECT_FALSE(Refus<TResultatBaseModificationImpossible>(QString(), base.NetUtilisateurs)->EstAnnulation());
}

TEST(NetResultat, ARefusStillNamesItsItemOnceTheItemIsGone)
{
    Ref<TResultatBaseCreationImpossible> refus;
    {
        TBaseEssai base;
        // The base and its item are destroyed at the end of this block while the refusal lives on.
        // Its message must therefore not reach for the item through a pointer, yet still give the
        // name UTILISATEURS.
        refus = Refus<TResultatBaseCreationImpossible>(QStringLiteral("Index unique sur Login"), base.NetUtilisateurs);
    }
    // Errors outlive the operations that made them: the message is often asked much later.
    TModeDebug debug(true);
    EXPECT_EQ(refus->GetMessage(), QStringLiteral("Cet article existe déjà: Index unique sur Login (UTILISATEURS)"));
}

TEST(NetResultat, OtherRefusalsAndTheMissingArticleMarker)
{
    // The order matters: the first two entries are used again by position after the loop, to show
    // that only the missing article carries the marker interface.
    struct
    {
        Ref<IResultat> Resultat;
        const char16_t* Message;
    } cas[] = {
        {CreerRef<TResultatBaseArticleInexistant>(), u"Article Inexistant"},
        {CreerRef<TResultatBaseSuppressionImpossible>(), u"Suppression impossible"},
        {CreerRef<TResultatBaseArticleParDefaut>(), u"Le traitement n'est pas autorisé sur un article par défaut"},
        {CreerRef<TResultatBaseInfosIndex>(), u""},
    };
    // None of these has an index text, so each is an error and not a cancellation.
    // TResultatBaseInfosIndex, taken by itself, has an empty message.
    for (const auto& c : cas) {
        EXPECT_EQ(c.Resultat->GetMessage(), QString::fromUtf16(c.Message));
        EXPECT_TRUE(c.Resultat->EstErreur());
        EXPECT_FALSE(c.Resultat->EstAnnulation());
    }
    EXPECT_TRUE(Supports<IBaseArticleInexistant>(cas[0].Resultat));
    EXPECT_FALSE(Supports<IBaseArticleInexistant>(cas[1].Resultat));
}

TEST(NetResultat, IndexInformationTravelsAndTheTableItemDoesNot)
{
    TBaseEssai base;
    TModeDebug debug(true);
    auto refus = Refus<TResultatBaseCreationImpossible>(QStringLiteral("Index unique"), base.NetUtilisateurs);
    refus->AjouterSousResultat(CreerRef<TErreur>(QStringLiteral("détail")).get());
    TBanc ecriture;
    ecriture.F()->EcrireInterface(refus->AsIInterface(), TFSTout::Classe());
    // The order is the class name, the number of sub-results, each sub-result in the same form,
    // then the index text. 1F is 31, the length of the class name; "détail" has six letters but
    // seven UTF-8 bytes. Nothing in the bytes refers to the table's item.
    EXPECT_EQ(ecriture.Flux.Octets(), Hexa("1F000000") + "TRESULTATBASECREATIONIMPOSSIBLE" + Hexa("01000000") +
                                          Hexa("07000000") + "TERREUR" + Hexa("00000000") +
                                          Hexa("07000000 64C3A97461696C") + Hexa("0C000000") + "Index unique");
    TBanc lecture(ecriture.Flux.Octets());
    Ref<IResultat> lu = As<IResultat>(lecture.F()->LireInterface(TFSTout::Classe()));
    // The stream is read through an interface, and the cast proves that the concrete class was
    // rebuilt from its name.
    auto* refusLu = dynamic_cast<TResultatBaseCreationImpossible*>(lu.get());
    ASSERT_NE(refusLu, nullptr);
    EXPECT_EQ(refusLu->InfosIndex(), QStringLiteral("Index unique"));
    // The receiver has no item, so the debug message falls back to question marks, while the index
    // text survives and keeps the result a cancellation.
    EXPECT_EQ(refusLu->GetNetXi(), nullptr);
    EXPECT_TRUE(lu->EstAnnulation());
    EXPECT_EQ(lu->GetMessage(), QStringLiteral("Cet article existe déjà: Index unique (?\?\?)"));
    EXPECT_EQ(lu->NbSousResultats(), 1);

    // The five concrete refusals are known by name from the start.
    for (const char* nom :
         {"TRESULTATBASEARTICLEINEXISTANT", "TRESULTATBASESUPPRESSIONIMPOSSIBLE", "TRESULTATBASECREATIONIMPOSSIBLE",
          "TRESULTATBASEMODIFICATIONIMPOSSIBLE", "TRESULTATBASEARTICLEPARDEFAUT"}) {
        // Reading finds the class by its upper-case name, so each refusal must be registered with
        // something that can create it before the first read.
        EXPECT_TRUE(Supports<IInstanciateur>(TSingletonMetaInfo::GetMetaInfoParNom(QString::fromLatin1(nom)))) << nom;
    }
}

// Each refusal class as it travels, read back and written again to the same bytes.
TEST(NetResultat, PinnedFormOfEveryRefusal)
{
    struct TCas
    {
        Ref<IResultat> Refus;
        QByteArray Attendu;
    };
    // Creation and modification end with the index text, written as a zero length when empty; the
    // other three stop after their number of sub-results. These bytes are a contract with stored
    // data and other processes, so a difference here means that older streams no longer read.
    const TCas cas[] = {
        {Ref<IResultat>(CreerRef<TResultatBaseArticleInexistant>(nullptr)),
         Hexa("1E000000") + "TRESULTATBASEARTICLEINEXISTANT" + Hexa("00000000")},
        {Ref<IResultat>(Refus<TResultatBaseModificationImpossible>(QStringLiteral("Cle"), nullptr)),
         Hexa("23000000") + "TRESULTATBASEMODIFICATIONIMPOSSIBLE" + Hexa("00000000") + Hexa("03000000") + "Cle"},
        {Ref<IResultat>(CreerRef<TResultatBaseCreationImpossible>(nullptr)),
         Hexa("1F000000") + "TRESULTATBASECREATIONIMPOSSIBLE" + Hexa("00000000") + Hexa("00000000")},
        {Ref<IResultat>(CreerRef<TResultatBaseSuppressionImpossible>(nullptr)),
         Hexa("22000000") + "TRESULTATBASESUPPRESSIONIMPOSSIBLE" + Hexa("00000000")},
        {Ref<IResultat>(CreerRef<TResultatBaseArticleParDefaut>(nullptr)),
         Hexa("1D000000") + "TRESULTATBASEARTICLEPARDEFAUT" + Hexa("00000000")},
    };
    for (const TCas& c : cas) {
        SCOPED_TRACE(c.Attendu.toStdString());
        TBanc ecriture;
        ecriture.F()->EcrireInterface(c.Refus.get(), TFSTout::Classe());
        EXPECT_EQ(ecriture.Flux.Octets().toHex(' ').toStdString(), c.Attendu.toHex(' ').toStdString());

        // Reads the expected bytes and not those just written, so the reading side is checked even
        // when the writing side is wrong.
        TBanc lecture(c.Attendu);
        Ref<IInterface> lu = lecture.F()->LireInterface(TFSTout::Classe());
        // A field left unread would not show in the object itself, but it would shift whatever
        // follows in a longer stream.
        EXPECT_EQ(lecture.Flux.Restant(), 0);
        TBanc reecriture;
        reecriture.F()->EcrireInterface(lu.get(), TFSTout::Classe());
        EXPECT_EQ(reecriture.Flux.Octets(), c.Attendu);
    }
}

TEST(NetException, ReadAbortMessageAndTitleByCause)
{
    struct
    {
        // Only CausePreRenseignee keeps a message given in advance, and only if it is not empty.
        // ErreurInconnue replaces "autre" with the general text, and ResterSilencieux leaves
        // message and title blank.
        TypeCauseAbandonLecture Cause;
        const char16_t* MessagePrealable;
        const char16_t* Message;
        const char16_t* Titre;
    } cas[] = {
        {TypeCauseAbandonLecture::ResterSilencieux, u"", u"", u""},
        {TypeCauseAbandonLecture::CausePreRenseignee, u"Version trop récente", u"Version trop récente", u"préalable"},
        {TypeCauseAbandonLecture::CausePreRenseignee, u"", u"Lecture de ce fichier de données impossible !",
         u"Lecture de la base impossible"},
        {TypeCauseAbandonLecture::ErreurInconnue, u"autre", u"Lecture de ce fichier de données impossible !",
         u"Lecture de la base impossible"},
        {TypeCauseAbandonLecture::VersionUlterieure, u"", u"Lecture de ce fichier de données impossible !",
         u"Lecture de la base impossible"},
    };
    for (const auto& c : cas) {
        // Message() is the technical text of the result and is available at once. MessageAbandon()
        // is the text of the abort and stays empty until it is assigned or determined.
        EExceptionAbandonLecture e(c.Cause, Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("fichier tronqué"))));
        EXPECT_EQ(e.Message(), QStringLiteral("fichier tronqué"));
        EXPECT_EQ(e.Cause(), c.Cause);
        EXPECT_TRUE(e.MessageAbandon().isEmpty());
        // An empty text starts with the zero character, so for those cases nothing is assigned
        // beforehand and the defaults apply.
        if (*c.MessagePrealable)
            e.AffecterMessageEtTitre(QString::fromUtf16(c.MessagePrealable), QStringLiteral("préalable"));
        e.DeterminerMessageEtTitreSelonCause();
        EXPECT_EQ(e.MessageAbandon(), QString::fromUtf16(c.Message)) << int(c.Cause);
        EXPECT_EQ(e.Titre(), QString::fromUtf16(c.Titre)) << int(c.Cause);
    }
}

TEST(NetException, ExceptionsCarryTheirResultAndTravel)
{
    EExceptionArretServeurNecessaire arret{Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("disque plein")))};
    EXPECT_TRUE(Supports<IArretServeurNecessaire>(&arret));
    EXPECT_TRUE(Supports<IExceptionAvecResultat>(&arret));
    // Known by name from the start, so that a receiver can rebuild it.
    EXPECT_TRUE(Supports<IInstanciateur>(
        TSingletonMetaInfo::GetMetaInfoParNom(QStringLiteral("EEXCEPTIONARRETSERVEURNECESSAIRE"))));
    // Rebuilt from its bytes, the exception must keep both its message and its marker interface,
    // as handlers recognise the case by the interface.
    TObjetPossede<EExceptionArretServeurNecessaire> lue = AllerRetour(arret);
    ASSERT_TRUE(lue);
    EXPECT_EQ(lue->Message(), QStringLiteral("disque plein"));
    EXPECT_TRUE(Supports<IArretServeurNecessaire>(lue.get()));
    try {
        // Relancer raises the object under its real class, so a handler for the base EExceptionNet
        // can still find the derived type.
        lue->Relancer();
    } catch (const EExceptionNet& e) {
        EXPECT_NE(dynamic_cast<const EExceptionArretServeurNecessaire*>(&e), nullptr);
    }

    // A null result is allowed here and gives an empty message; the backup's name is kept apart
    // from the result.
    EExceptionAbandonPourRecuperationBackup backup(QStringLiteral("base.profils.bak"), Ref<IResultat>());
    EXPECT_EQ(backup.NomFichierBackup(), QStringLiteral("base.profils.bak"));
    EXPECT_TRUE(backup.Message().isEmpty());
    EExceptionEcritureFichierPhysique physique{Ref<IResultat>(CreerRef<TErreur>(QStringLiteral("E/S")))};
    // A physical write failure is also a write failure, so handlers of the general class catch it.
    EXPECT_NE(dynamic_cast<EExceptionEcritureFichier*>(&physique), nullptr);
    EXPECT_EQ(physique.Message(), QStringLiteral("E/S"));
}

} // namespace orv
