#pragma once
// The messaging profiles screen without its window: the rows in name order, the in-place edits
// of the names, the settings kept from the frame, the deletions, and the validation that sends
// every change to the profile service. Nothing reaches the service before the validation.
//
// Rows count from 1 in name order; articles keep the order they were loaded or created in,
// which is the order the changes are sent in.

#include "admin/messagerie/model/SaisieServeurSmtp.h"
#include "messaging/ServiceProfilsMessagerie.h"
#include "platform/rtl/ResourceString.h"

#include <QStringList>
#include <optional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_Titre, u"Gestion des profils de messagerie")
ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_SelectionnerProfil,
                   u"Sélectionner un profil de messagerie dans la liste")
ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_NouveauProfil, u"Nouveau profil de messagerie")
ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_Nom, u"Nom")
ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_Valider, u"Valider")
ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_Annuler, u"Annuler")
ORV_RESOURCESTRING(FicheGestionProfilsMessagerie_RS_NomExistant, u"Un profil de messagerie existe déjà avec ce nom")

inline constexpr int LongueurMaxNomProfilMessagerie = 100;

class TPresentateurProfilsMessagerie
{
public:
    void Charger(const TArrayProfilMessagerie& AProfils);

    bool ModeEdition() const { return FModeEdition; }
    void SetModeEdition(bool AValeur) { FModeEdition = AValeur; }

    int NombreLignes() const { return int(FOrdre.size()); }
    // The row's profile with its status; nil outside the rows.
    const TypeAffProfilMessagerie* ProfilALaLigne(int ALigne) const;
    QString NomALaLigne(int ALigne) const;
    // The row a name is shown on (0: none).
    int LigneDuNom(const QString& ANom) const;

    struct TypeResultatSaisie
    {
        bool Modifie = false;
        // The row of the profile after the change (0: none).
        int Ligne = 0;
        // An error to show, the change refused.
        QString Message;
    };
    // The creation row's input: a new profile on the default server settings, never sent until
    // validation. An empty text changes nothing; a name already shown, in any case, is refused.
    TypeResultatSaisie Creer(const QString& ANom);
    // A data row's input, the same refusals.
    TypeResultatSaisie Renommer(int ALigne, const QString& ANom);

    // The frame's values kept for the row's profile, which becomes changed only when its server
    // part differs. A port that does not read refuses, with its message, so that the change of
    // row or the validation waits for it instead of losing what was typed.
    TypeResultatSaisie EnregistrerSaisie(int ALigne, const TypeSaisieServeurSmtp& ASaisie);

    // Drops the row; a stored profile's identifier joins the deletions.
    void Supprimer(int ALigne);
    const QStringList& Suppressions() const { return FSuppressions; }
    // The profiles still there, in article order.
    std::vector<TypeAffProfilMessagerie> Articles() const;

    // Sends the deletions (stopping at the first failure), then every created or changed
    // profile, one call each. Without failure the screen closes. After a failure it stays open
    // on the service's list again, with the refused changes still pending over it, so that
    // validating again sends only those.
    TypeBilanProfilsMessagerie Valider(IServiceProfilsMessagerie& AService);

private:
    void Trier();
    bool NomPris(const QString& ANom, int AArticleExclu) const;
    int LigneDeLArticle(int AArticle) const;
    int ArticleALaLigne(int ALigne) const;

    std::vector<std::optional<TypeAffProfilMessagerie>> FArticles;
    std::vector<int> FOrdre;
    QStringList FSuppressions;
    bool FModeEdition = false;
};

} // namespace orv
