/*
 * Serves the messaging profiles to remote and local callers: each operation is passed to the
 * manager behind FGestion, with changes reserved to administrators and passwords blanked for the
 * others. DeclarerProxies puts the same rights check, and size bounds, ahead of decoding the
 * arguments of a remote call. On the calling side, AppliquerProfilsMessagerie replays what a
 * screen has gathered as a series of service calls and sums up the failures. The interface is
 * entered in the invokable registry at unit initialisation and taken out at finalisation.
 */
#include "messaging/ServiceProfilsMessagerie.h"

#include "network/I_GestionUtilisateurConnecte.h"
#include "platform/rtl/Exceptions.h"
#include "platform/text/Format.h"
#include "serialisation/AppelServiceInvocable.h"
#include "serialisation/SerialisationAuto.h"

namespace orv {

TServiceProfilsMessagerie::TServiceProfilsMessagerie(TListeProxiesServicesInvocables* AListeProxies,
                                                     IGestionProfilsMessagerie* AGestion,
                                                     TypeEstAdministrateur AEstAdministrateur)
    : TServiceInvocable(AListeProxies), FGestion(AGestion), FEstAdministrateur(std::move(AEstAdministrateur))
{}

// Method and parameter names are given as text here, so a rename in
// ORV_METHODES_IServiceProfilsMessagerie must be carried over to these lists.
void TServiceProfilsMessagerie::DeclarerProxies()
{
    Ref<IInfoServiceInvocable> info(CreerRef<TInfoServiceInvocableAuto>(TypeInfo<Ref<IServiceProfilsMessagerie>>()));
    // A change from anyone but an administrator is refused before its profile is read, however
    // large; the list is anyone's, its passwords blanked.
    DeclarerControleAvantLecture(info.get(), [this] { VerifierAdministrateur(); }, {"RecupererListe"});
    // The store refuses an identifier, and a text the profile keeps, past their bound right after
    // the rights: the reading stands in for a longer one rather than decode it (the sender part,
    // which a profile never keeps, is dropped whatever stands in for it).
    constexpr int32_t borne = TGestionProfilsMessagerie::LongueurMaxTexte;
    DeclarerBornesTextes(info.get(), {
                                         {"AjouterProfil", "AProfil", borne},
                                         {"ModifierProfil", "AIdentifiant", borne},
                                         {"ModifierProfil", "AProfil", borne},
                                         {"SupprimerProfil", "AIdentifiant", borne},
                                     });
    // Its ciphered account and password are bytes, which no text bound reaches: refused at their
    // count, as the store refuses them, rather than copied whole first.
    DeclarerControlesNombresElements(
        info.get(), {
                        {"AjouterProfil", "AProfil", &TGestionProfilsMessagerie::VerifierOctetsValeurChiffree},
                        {"ModifierProfil", "AProfil", &TGestionProfilsMessagerie::VerifierOctetsValeurChiffree},
                    });
    RecenserProxy(CreerRef<TProxyGeneriqueServiceInvocable>(info.get(), TypesClientTous, false).get());
}

bool TServiceProfilsMessagerie::EstAdministrateur() const
{
    // The callback, when given, has the whole say: the extension is not consulted even if it
    // answers no. With neither a callback nor an extension, nobody is an administrator.
    if (FEstAdministrateur)
        return FEstAdministrateur();
    const Ref<IGestionUtilisateurConnecte> gestion = GetGestionUtilisateurConnecte();
    return gestion && gestion->EstSuperUtilisateur();
}

void TServiceProfilsMessagerie::VerifierAdministrateur() const
{
    if (!EstAdministrateur())
        throw Exception(ServiceProfilsMessagerie_RS_DroitRefuse());
}

TArrayProfilMessagerie TServiceProfilsMessagerie::RecupererListe()
{
    TArrayProfilMessagerie liste = FGestion->RecupererListe();
    if (!EstAdministrateur()) {
        // The account and the other settings are left as they are; a blank password therefore does
        // not tell whether one is stored.
        for (TypeProfilMessagerie& profil : liste)
            profil.Parametres.MotDePasse = TypeMotDePasseChiffre();
    }
    return liste;
}

void TServiceProfilsMessagerie::AjouterProfil(const TypeProfilMessagerie& AProfil)
{
    // Checked here as well as in the proxy, so that a caller holding the object itself meets the
    // same refusal.
    VerifierAdministrateur();
    FGestion->AjouterProfil(AProfil);
}

void TServiceProfilsMessagerie::ModifierProfil(const QString& AIdentifiant, const TypeProfilMessagerie& AProfil)
{
    VerifierAdministrateur();
    FGestion->ModifierProfil(AIdentifiant, AProfil);
}

void TServiceProfilsMessagerie::SupprimerProfil(const QString& AIdentifiant)
{
    VerifierAdministrateur();
    FGestion->SupprimerProfil(AIdentifiant);
}

// With deletions A, B, C and B refused, A is gone, B and C go to ASuppressionsRestantes, Echecs
// counts 1 for B, and the articles are still sent.
TypeBilanProfilsMessagerie AppliquerProfilsMessagerie(IServiceProfilsMessagerie* AService,
                                                      const QStringList& ASuppressions,
                                                      const std::vector<TypeAffProfilMessagerie>& AArticles,
                                                      QStringList* ASuppressionsRestantes,
                                                      std::vector<TypeAffProfilMessagerie>* ARefuses)
{
    TypeBilanProfilsMessagerie bilan;
    QStringList messages;
    // Runs one call and turns a std::exception into a counted failure and a kept message; anything
    // else thrown passes through and ends the whole run.
    const auto appeler = [&](const std::function<void()>& AAppel) {
        try {
            AAppel();
            return true;
        } catch (const std::exception& e) {
            ++bilan.Echecs;
            messages << MessageException(e);
            return false;
        }
    };
    for (qsizetype i = 0; i < ASuppressions.size(); ++i) {
        const QString& identifiant = ASuppressions[i];
        if (!appeler([&] { AService->SupprimerProfil(identifiant); })) {
            if (ASuppressionsRestantes)
                *ASuppressionsRestantes << ASuppressions.mid(i);
            break;
        }
    }
    for (const TypeAffProfilMessagerie& article : AArticles) {
        // A row left at SMP_NonModifie makes no call and counts as sent, so it does not land in
        // ARefuses.
        bool envoye = true;
        if (article.Statut == TypeStatutModificationProfil::SMP_Cree)
            envoye = appeler([&] { AService->AjouterProfil(article.Profil); });
        else if (article.Statut == TypeStatutModificationProfil::SMP_Modifie)
            envoye = appeler([&] { AService->ModifierProfil(article.Profil.Identifiant, article.Profil); });
        if (!envoye && ARefuses)
            ARefuses->push_back(article);
    }
    // Two failures give "2 échec(s)", then the two messages in call order, each after a CR LF.
    if (bilan.Echecs > 0) {
        bilan.Message = Format(FicheGestionProfilsMessagerie_RS_Echecs_D(), {bilan.Echecs});
        for (const QString& m : messages)
            bilan.Message += QStringLiteral("\r\n") + m;
    }
    return bilan;
}

void InitialiserUniteServiceProfilsMessagerie()
{
    // Finalisation withdraws this same type information, so the two calls go in pairs.
    TRegistreInterfacesInvocables::Recenser(TypeInfo<Ref<IServiceProfilsMessagerie>>());
}

void FinaliserUniteServiceProfilsMessagerie()
{
    TRegistreInterfacesInvocables::Retirer(TypeInfo<Ref<IServiceProfilsMessagerie>>());
}

} // namespace orv
