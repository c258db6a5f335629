#pragma once
// The administration's address served on the loopback, as the SOAP tests' clients reach it: the
// WSDL under the name the controller publishes and a SOAP handler for every POST.

#include "soap/TraitementRequeteSoap.h"
#include "soap/WsdlSoap.h"

#include "http/tests/ServeurHttpEssai.h"

#include <chrono>
#include <memory>

namespace orv::essai {

inline constexpr char RacineAdministrationEssai[] = "/ov/administration/controleur";

// A zeep run under the sanitiser takes a long time; a server that never answers still ends.
inline constexpr std::chrono::seconds DelaiServiceSoap{150};

// The server over AAiguilleur and ACompresseurs (and AJournaux when given), not yet active:
// AAiguilleur gets the WSDL of ARegistre and ATraitement.
inline std::unique_ptr<TServeurConnexionHttp>
ServeurAdministrationEssai(const TRegistreSoap& ARegistre, TAiguilleurHttp& AAiguilleur,
                           TGestionnaireCompresseursHttp& ACompresseurs,
                           std::unique_ptr<TTraitementRequeteHttp> ATraitement,
                           TypeParametresEcouteurHttp AParametres = {}, TGestionnaireJournauxHttp* AJournaux = nullptr)
{
    const QString racine = QString::fromLatin1(RacineAdministrationEssai);
    AAiguilleur.AjouterLienUrl(TypeGenreRequeteHttp::GRH_Get, QStringLiteral("AdminControleurOV.wsdl"),
                               std::make_unique<TTraitementRequeteWsdl>(GenererWsdl(ARegistre, racine)));
    AAiguilleur.SetTraitementParDefaut(TypeGenreRequeteHttp::GRH_Post, std::move(ATraitement));
    auto serveur = std::make_unique<TServeurConnexionHttp>(QStringLiteral("http://+:0") + racine + u'/', AJournaux,
                                                           &ACompresseurs, &AAiguilleur, false, std::move(AParametres));
    serveur->SetRacineServeur(racine);
    return serveur;
}

} // namespace orv::essai
