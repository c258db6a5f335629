// Reads the user base's orders out of arbitrary bytes as a receiver does: the five change
// orders a copy of the base takes from the controller and the four commands the controller
// takes from other programs, made only from their allowed classes. The references of a change
// order are turned into numbers of the reader's running base, a small one registered for the
// run; an order that was read is written again the same way, so that what a reader accepts is
// also what its writer can send.
//
// Input: one mode byte (bit 0: answer mode, otherwise request mode), then the order's bytes.
// Every failure must be one of the system's exceptions; a crash, a leak, a huge allocation or a
// sanitizer report is a finding.

#include "foundation/DictionnaireExtensions.h"
#include "network/FabriqueOrdresReseau.h"
#include "platform/Unites.h"
#include "tests/fuzz/CiblesFuzz.h"
#include "userbase/CommandeFichierProfils.h"
#include "userbase/CommandeModificationChargementBase.h"
#include "userbase/CommandeSignalerDechargementBase.h"
#include "userbase/ImplGestionBaseUtilisateurs.h"
#include "userbase/OrdresBaseUtilisateurs.h"
#include "userbase/OrdresModificationBaseUtilisateurs.h"
#include "userbase/tests/NetBaseUTIEssai.h"

#include <cstdint>

using namespace orv;

namespace {

TFabriqueOrdresReseau& Fabrique()
{
    static TFabriqueOrdresReseau* fabrique = [] {
        auto* f = new TFabriqueOrdresReseau();
        for (TClass classe :
             {TOrdreModificationServeurDonnees::Classe(), TOrdreModificationServeurSecondaire::Classe(),
              TOrdreModificationUtilisateur::Classe(), TOrdreModificationGroupeUtilisateurs::Classe(),
              TOrdreModificationAffectationUtilisateur::Classe(), TCommandeRecupererBaseUtilisateurs::Classe(),
              TCommandeFichierProfils::Classe(), TCommandeModificationChargementBase::Classe(),
              TCommandeSignalerDechargementBase::Classe()})
            f->Autoriser(classe);
        return f;
    }();
    return *fabrique;
}

// The reader's running base, registered as the program's manager would be, with one article
// in each table so that idents 1 resolve; made once, kept for the run.
void InstallerBaseLecteur()
{
    static bool installee = [] {
        Ref<TGestionBaseUtilisateurs> gestion =
            CreerRef<TGestionBaseUtilisateurs>(CreerRef<TInstanciateurUTIEssai>().get(), nullptr, nullptr, QString());
        gestion->CreerBases();
        TBaseXiUTI& base = *gestion->GetBaseXiUTI();
        TypeServeurDonnees serveur;
        InitialiserArticle(serveur);
        serveur.NomSysteme = QStringLiteral("Planning");
        const uint32_t nServeur = base.XiServeurDonnees()->CreerArticle(serveur);
        TypeGroupeUtilisateurs groupe;
        InitialiserArticle(groupe);
        groupe.Nom = QStringLiteral("Groupe");
        groupe.Autorisations = TypeGenreAutorisation::GA_Modif;
        const uint32_t nGroupe = base.XiGroupeUtilisateurs()->CreerArticle(groupe);
        TypeOrpheal compte;
        InitialiserArticle(compte);
        compte.Email = QStringLiteral("compte@exemple.fr");
        base.XiOrpheal()->CreerArticle(compte);
        TypeUtilisateur utilisateur;
        InitialiserArticle(utilisateur);
        utilisateur.Nom = QStringLiteral("Utilisateur");
        utilisateur.LoginUtilisateur.SetEnClair(QStringLiteral("utilisateur"));
        const uint32_t nUtilisateur = base.XiUtilisateur()->CreerArticle(utilisateur);
        TypeAffectationUtilisateur affectation;
        InitialiserArticle(affectation);
        affectation.NumeroServeurDonnees = nServeur;
        affectation.NumeroGroupeUtilisateurs = nGroupe;
        affectation.NumeroUtilisateur = nUtilisateur;
        base.XiAffectationUtilisateur()->CreerArticle(affectation);
        TSingletonDictionnaireExtensions::AjouterExtension(IGestionNetBaseUtilisateurs::IID,
                                                           Ref<IGestionNetBaseUtilisateurs>(gestion));
        return true;
    }();
    (void)installee;
}

} // namespace

static int InitialiserFuzzOrdresBaseUtilisateurs()
{
    InstallerBaseLecteur();
    return 0;
}

static int EssayerFuzzOrdresBaseUtilisateurs(const uint8_t* AData, size_t ATaille)
{
    if (ATaille < 1)
        return 0;
    const TypeClasseFormatSerialisation format = (AData[0] & 1) ? TFSModeReponse::Classe() : TFSModeRequete::Classe();
    TMemoryStream flux(QByteArray(reinterpret_cast<const char*>(AData + 1), qsizetype(ATaille - 1)));
    TObjetPossede<TBinaryFormatter> formateur(Creer<TBinaryFormatter>(TEncoding::UTF8(), &flux, false));
    formateur->SetAvecException(true);
    try {
        TObjetPossede<TOrdreReseau> ordre = Fabrique().LireOrdre(formateur.get(), format, 0, 0);
        if (!ordre)
            return 0;
        TMemoryStream ecrit;
        TObjetPossede<TBinaryFormatter> ecrivain(Creer<TBinaryFormatter>(TEncoding::UTF8(), &ecrit, false));
        ecrivain->SetAvecException(true);
        ecrivain->EcrireObjet(ordre.get(), format);
    } catch (const Exception&) {
        // The readers' own errors: what bad input must give.
    }
    return 0;
}

ORV_CIBLE_FUZZ(ordres_base_utilisateurs, InitialiserFuzzOrdresBaseUtilisateurs, EssayerFuzzOrdresBaseUtilisateurs)
