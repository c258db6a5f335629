/*
 * Moves an e-mail settings record between its stored form and two groups of input values, sender
 * and server. Afficher splits the record and remembers its confirmed flag, Valider checks the
 * input and may raise that flag, and Lire joins both groups with the flag put back. A first
 * confirmation therefore shows in the record only when Valider has passed before Lire. The profile
 * list is separate state that can replace the server group.
 */
#include "admin/messagerie/model/PresentateurParametresInternet.h"

#include "network/Interlocuteur.h"

namespace orv {

void TPresentateurParametresInternet::Afficher(const TypeParametresSmtp& AParametres, TypeSaisieExpediteur& AExpediteur,
                                               TypeSaisieServeurSmtp& AServeur)
{
    FConfirmes = AParametres.Confirmes;
    AServeur = SaisieDepuisParametres(AParametres);
    AExpediteur.NomExpediteur = AParametres.NomExpediteur;
    AExpediteur.AdresseExpediteur = AParametres.AdresseExpediteur;
    AExpediteur.AdresseReponse = AParametres.AdresseReponse;
    AExpediteur.ConserverUneCopie = AParametres.ConserverUneCopie;
    AExpediteur.AdresseDesCopies = AParametres.AdresseDesCopies;
    AExpediteur.TousEnCopieCachee = AParametres.TousEnCopieCachee;
}

TypeParametresSmtp TPresentateurParametresInternet::Lire(const TypeSaisieExpediteur& AExpediteur,
                                                         const TypeSaisieServeurSmtp& AServeur) const
{
    TypeParametresSmtp parametres = ParametresDepuisSaisie(AServeur);
    // ParametresDepuisSaisie starts from the defaults, so the flag and the sender fields have to
    // be laid over its result, or the defaults' own would be returned.
    parametres.Confirmes = FConfirmes;
    parametres.NomExpediteur = AExpediteur.NomExpediteur;
    parametres.AdresseExpediteur = AExpediteur.AdresseExpediteur;
    parametres.AdresseReponse = AExpediteur.AdresseReponse;
    parametres.ConserverUneCopie = AExpediteur.ConserverUneCopie;
    parametres.AdresseDesCopies = AExpediteur.AdresseDesCopies;
    parametres.TousEnCopieCachee = AExpediteur.TousEnCopieCachee;
    return parametres;
}

TypeValidationParametresInternet TPresentateurParametresInternet::Valider(const TypeSaisieExpediteur& AExpediteur,
                                                                          TypeSaisieServeurSmtp& AServeur)
{
    TypeSaisieParametresInternet saisie;
    saisie.NomExpediteur = AExpediteur.NomExpediteur;
    saisie.AdresseExpediteur = AExpediteur.AdresseExpediteur;
    saisie.ConserverUneCopie = AExpediteur.ConserverUneCopie;
    saisie.AdresseDesCopies = AExpediteur.AdresseDesCopies;
    saisie.AdresseReponse = AExpediteur.AdresseReponse;
    saisie.NomServeur = AServeur.NomServeur;
    saisie.Port = AServeur.Port;
    saisie.AvecAuthentification = AServeur.AvecAuthentification;
    saisie.NomCompte = AServeur.NomCompte;
    TypeValidationParametresInternet validation = ValiderParametresInternet(saisie);
    // The check runs on a local copy, so a port it changes reaches the caller's input through this
    // line alone.
    AServeur.Port = saisie.Port;
    // A failed check leaves the flag alone: a record already confirmed stays so.
    if (validation.Valide())
        FConfirmes = true;
    return validation;
}

void TPresentateurParametresInternet::SetServiceProfils(IServiceProfilsMessagerie* AService)
{
    // Emptied first so that a null service leaves no profiles from an earlier one.
    FProfils.clear();
    if (!AService)
        return;
    try {
        FProfils = AService->RecupererListe();
    } catch (const std::exception&) {
        FProfils.clear();
    }
}

bool TPresentateurParametresInternet::ServeurDuProfil(int AIndex, TypeSaisieServeurSmtp& AServeur) const
{
    // Tested before the cast to size_t, which would turn -1 into a huge index. On false AServeur
    // keeps its content.
    if (AIndex < 0 || AIndex >= int(FProfils.size()))
        return false;
    AServeur = SaisieDepuisParametres(FProfils[size_t(AIndex)].Parametres);
    return true;
}

Ref<IServiceProfilsMessagerie> ServiceProfilsMessagerieLocal()
{
    // Without a list the caller gets an empty Ref and has to test for it.
    TListeProxiesServicesInvocables* liste = ListeProxiesInterlocuteur(IdentifiantInterlocuteurDiffusion);
    if (!liste)
        return {};
    return liste->GetService<IServiceProfilsMessagerie>();
}

} // namespace orv
