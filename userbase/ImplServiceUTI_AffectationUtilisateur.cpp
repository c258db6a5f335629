/*
 * Creates, moves and deletes the assignments that tie a user to a group on a data server. Each
 * operation checks the right to write, then its own conditions, writes once and finally announces
 * the change with the Ident of the assignment. The cascade at the end passes a list through the
 * same Supprimer, so each deletion in it is checked and announced like a single one.
 */
#include "userbase/ImplServiceUTI_AffectationUtilisateur.h"

#include "userbase/GlobalesNotificationBaseUtilisateurs.h"

namespace orv {

void TServiceAffectationUtilisateur::DeclarerProxies()
{
    DeclarerProxyService(TypeInfo<Ref<IServiceAffectationUtilisateur>>(),
                         {
                             {"Creer", "ANumeroServeurDonnees", XiServeurDonnees()},
                             {"Creer", "ANumeroUtilisateur", XiUtilisateur()},
                             {"Creer", "ANumeroGroupe", XiGroupeUtilisateurs()},
                             {"Creer", "ANumeroCree", XiAffectationUtilisateur()},
                             {"ModifierGroupe", "ANumeroAffectationUtilisateur", XiAffectationUtilisateur()},
                             {"ModifierGroupe", "ANumeroGroupe", XiGroupeUtilisateurs()},
                             {"Supprimer", "ANumeroAffectationUtilisateur", XiAffectationUtilisateur()},
                         });
}

void TServiceAffectationUtilisateur::Creer(uint32_t ANumeroServeurDonnees, uint32_t ANumeroUtilisateur,
                                           uint32_t ANumeroGroupe, uint32_t& ANumeroCree)
{
    ANumeroCree = 0;
    VerifierDroitEcriture();
    const uint32_t administrateurs = XiGroupeUtilisateurs()->NumeroGroupeAdministrateurs();
    // A number of 0 stands for no administrators group. Without the first test, a call with
    // ANumeroGroupe 0 on such a base would match it and demand a potential administrator.
    if (administrateurs != 0 && ANumeroGroupe == administrateurs) {
        TypeUtilisateur utilisateur;
        XiUtilisateur()->GetArticle(ANumeroUtilisateur, utilisateur);
        if (!utilisateur.AdminPotentiel)
            throw Exception(ImplServiceUTI_AffectationUtilisateur_RS_NonAdministrateur());
    }
    TypeAffectationUtilisateur affectation;
    XiAffectationUtilisateur()->InitialiserEnregistrement(affectation);
    affectation.NumeroServeurDonnees = ANumeroServeurDonnees;
    affectation.NumeroGroupeUtilisateurs = ANumeroGroupe;
    affectation.NumeroUtilisateur = ANumeroUtilisateur;
    const uint32_t numero = XiAffectationUtilisateur()->CreerArticle(&affectation);
    ANumeroCree = numero;
    // The record is read back because the notification needs the Ident as stored. If it cannot be
    // read, the creation stands and the caller still has its number, but nothing is announced.
    TypeAffectationUtilisateur cree;
    if (XiAffectationUtilisateur()->TryGetArticle(numero, cree))
        NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU::GM_Creation, cree.Ident,
                                                   XiAffectationUtilisateur());
}

void TServiceAffectationUtilisateur::ModifierGroupe(uint32_t ANumeroAffectationUtilisateur, uint32_t ANumeroGroupe)
{
    VerifierDroitEcriture();
    TypeAffectationUtilisateur affectation;
    XiAffectationUtilisateur()->GetArticle(ANumeroAffectationUtilisateur, affectation);
    // Checked before the write, so that an assignment is not pointed at a group that does not
    // exist.
    XiGroupeUtilisateurs()->VerifierArticleExiste(ANumeroGroupe, false);
    // Only the group changes: server, user and Ident stay as read, so the notification below names
    // the same assignment.
    affectation.NumeroGroupeUtilisateurs = ANumeroGroupe;
    XiAffectationUtilisateur()->ModifierArticle(ANumeroAffectationUtilisateur, &affectation);
    NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU::GM_Modification, affectation.Ident,
                                               XiAffectationUtilisateur());
}

void TServiceAffectationUtilisateur::Supprimer(uint32_t ANumeroAffectationUtilisateur)
{
    VerifierDroitEcriture();
    ControlerSuppression(XiAffectationUtilisateur(), ANumeroAffectationUtilisateur);
    TypeAffectationUtilisateur affectation;
    // Read before the deletion, since the Ident announced afterwards can no longer be fetched from
    // the table by then.
    XiAffectationUtilisateur()->GetArticle(ANumeroAffectationUtilisateur, affectation);
    XiAffectationUtilisateur()->SupprimerArticle(ANumeroAffectationUtilisateur);
    NotifierChangementAffectationsUtilisateurs(TypeGenreModifBU::GM_Suppression, affectation.Ident,
                                               XiAffectationUtilisateur());
}

void SupprimerAffectationsEnCascade(TListeProxiesServicesInvocables* AListe, const TCardinalDynArray& AAffectations)
{
    // An empty list returns before the service is looked up, so it asks nothing of AListe.
    if (AAffectations.Length() == 0)
        return;
    const Ref<IServiceAffectationUtilisateur> service = AListe->GetService<IServiceAffectationUtilisateur>();
    // The scope has to stay alive for the whole loop and ends with the function, also when an
    // exception leaves it. Supprimer stops the loop by throwing: if the second of three
    // assignments is refused, the third is not tried.
    TPorteeTravailSysteme systeme;
    for (const uint32_t affectation : AAffectations)
        service->Supprimer(affectation);
}

} // namespace orv
