#pragma once
// An exchange over a request made by hand, without a listener: the headers, addresses and URL a
// test wants, as the listener would have given them.

#include "http/EchangeConnexionHttp.h"

#include <initializer_list>
#include <utility>

namespace orv::essai {

struct TypeRequeteEssai
{
    std::string Verbe = "GET";
    std::string Cible = "/ov/administration/controleur/log.html";
    std::vector<TypeEnteteHttp> Entetes;
    std::string Corps;
    TypeExtremiteHttp Client{"127.0.0.1", 50000, true};
};

inline Ref<TEchangeConnexionHttp> EchangeEssai(const TypeRequeteEssai& ARequete,
                                               const QString& ARacine = QStringLiteral("/ov/administration/controleur"))
{
    auto requete = std::make_shared<TRequeteHttpEcouteur>(nullptr, std::weak_ptr<TSessionHttp>());
    requete->Verbe = ARequete.Verbe;
    requete->Cible = ARequete.Cible;
    requete->Chemin = ARequete.Cible.substr(0, ARequete.Cible.find('?'));
    requete->UrlComplete = "http://localhost:8080" + ARequete.Cible;
    requete->Entetes = ARequete.Entetes;
    requete->AdresseClient = ARequete.Client;
    requete->AdresseLocale = {"127.0.0.1", 8080, true};
    requete->Identifiant = 1;
    auto echange = CreerRef<TEchangeConnexionHttp>(ARacine);
    echange->SetRequete(requete);
    echange->AjouterCorpsRecu(QByteArray::fromStdString(ARequete.Corps));
    echange->PreparerRequete();
    return echange;
}

} // namespace orv::essai
