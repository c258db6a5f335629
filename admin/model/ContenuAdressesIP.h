#pragma once
// The local IP addresses of one data server or one publication server, as the rows of a small
// selection list. Every change writes the server's whole list, which the user base keeps sorted
// (ordinal) and without duplicates; the rows are a snapshot of the list taken when the content is
// attached, except that a creation reads the stored list again so that an address added
// elsewhere in between is not lost.
//
// The in-place input is the frame's (a widget over the list's grid): the content asks it for a
// text through Saisie and never opens one itself.
//
// Main thread only.

#include "lists/model/ListeSelec.h"
#include "platform/rtl/ResourceString.h"
#include "skin/model/ReglesSaisie.h"

#include <QRect>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace orv {

ORV_RESOURCESTRING(SupContenuAdressesIP_RS_LAdresseIPEstDejaDansLaListe, u"L'adresse IP est déjà dans la liste")
ORV_RESOURCESTRING(SupContenuAdressesIP_RS_ImpossibleDeSupprimerCetteAdresse,
                   u"Impossible de supprimer cette adresse IP")
ORV_RESOURCESTRING(SupContenuAdressesIP_RS_AdresseIP, u"Adresse IP")
ORV_RESOURCESTRING(SupContenuAdressesIP_RS_AdresseIPInvalide, u"Cette adresse IP n'est pas valide")
ORV_RESOURCESTRING(SupContenuAdressesIP_RS_ModificationImpossible, u"Modification impossible !")
ORV_RESOURCESTRING(SupContenuAdressesIP_RS_CreationImpossible, u"Création impossible !")
ORV_RESOURCESTRING(SupContenuAdressesIP_RS_SuppressionImpossible, u"Suppression impossible !")

// Opens an in-place input over ARect (list coordinates) starting with ATexte; True when it was
// validated, ATexte then holding what was typed. AToucheValidation is the key that ended it.
using TSaisieAdresseIP =
    std::function<bool(const QRect& ARect, int AMaxLength, QString& ATexte, TypeToucheDeValidation& AToucheValidation)>;

class TContenuAffAdresseIP : public TContenuSelec
{
public:
    static constexpr int LongueurMaxAdresse = 255;

    // A non-zero data server wins over the secondary server.
    uint32_t FNumeroServeurDonnees = 0;
    uint32_t FNumeroServeurSecondaire = 0;
    // Whether the list is enabled when attached: a disabled list shows no address.
    bool ListeActive = true;
    TSaisieAdresseIP Saisie;

    const std::vector<QString>& Adresses() const { return FAdresses; }

    bool Actualiser(TListeSelec& AListe, const TypeLignesSelec& ACoches, const TypeLignesSelec& ADecoches) override;
    bool Remplir(TListeSelec& AListe, TypeLignesSelec& ACoches, TypeLignesSelec& ADecoches, int32_t& ANbLignes,
                 bool AConserverSelection) override;
    void AttacherListe(TListeSelec& AListe) override;
    uint32_t EditerCellule(TListeSelec& AListe, TypeModeEditionSelec AModeEdit, int32_t ARow, int32_t ACol,
                           const QRect& ARect) override;
    void ValiderCreation(TListeSelec& AListe, TypeEtatValidation AEtat) override;
    bool SupprimerLignes(TListeSelec& AListe, const TypeLignesSelec& ALignes) override;
    void GetMessageSuppression(TListeSelec& AListe, const TypeLignesSelec& ALignes, QString& AMessage) override;
    void GetTexteCellule(TListeSelec& AListe, int32_t ACol, int32_t ARow, TypeFondCellule& AFond,
                         QString& ATexte) override;
    void GetTexteTitre(TListeSelec& AListe, int32_t ACol, QString& ATexte) override;

private:
    // The server's addresses as stored now; empty when the server is gone.
    std::vector<QString> LireAdresses() const;
    bool Ecrire(const std::vector<QString>& AAdresses) const;
    // The typed address with its spaces removed, or empty after telling why it is refused.
    bool SaisirAdresse(const QRect& ARect, QString& AAdresse);

    std::vector<QString> FAdresses;
};

} // namespace orv
