/*
 * Shows simple messages in the platform's standard box. DecrireBoiteMessageSimple turns the kind
 * and the button set into a box description, and the two methods of the handler complete it with
 * width, control or delay before showing it. The description can also be used without showing
 * anything, to work out an answer.
 */
#include "foundation/GestionMessageSimpleStandard.h"

namespace orv {

namespace {

using enum TypeBoutonMessage;

// The buttons of a set, in the order shown.
std::vector<TypeBoutonBoite> BoutonsDe(TypeBoutonsMessage ABoutons)
{
    std::vector<TypeBoutonBoite> boutons;
    auto ajouter = [&](TypeBoutonMessage ABouton, int AResultat) {
        if (ABoutons.Contient(ABouton))
            boutons.push_back({AResultat, QString()});
    };
    // Only the exact pair OK and Annuler makes OK answer mrOk. In any other set, OK alone
    // included, it answers mrClose: {BMS_Non, BMS_OK} gives mrNo, then mrClose.
    if (ABoutons == TypeBoutonsMessage{BMS_Annuler, BMS_OK}) {
        ajouter(BMS_OK, mrOk);
        ajouter(BMS_Annuler, mrCancel);
        return boutons;
    }
    ajouter(BMS_Oui, mrYes);
    ajouter(BMS_OuiPourTous, mrYesToAll);
    ajouter(BMS_Non, mrNo);
    ajouter(BMS_NonPourTous, mrNoToAll);
    ajouter(BMS_Reessayer, mrRetry);
    ajouter(BMS_OK, mrClose);
    ajouter(BMS_Annuler, mrCancel);
    return boutons;
}

} // namespace

TypeBoiteMessage DecrireBoiteMessageSimple(const QString& ATexte, const QString& ATitre, TypeBoutonsMessage ABoutons,
                                           uint8_t AGenre)
{
    TypeBoiteMessage boite;
    boite.Titre = ATitre;
    boite.Texte = ATexte;
    switch (AGenre) {
    case GMS_NoticeErreur:
    case GMS_Notice:
        boite.Icone = AGenre == GMS_NoticeErreur ? TypeIconeBoite::Erreur : TypeIconeBoite::Information;
        boite.Boutons = {{mrOk, QString()}};
        break;
    // As for the notices, ABoutons is ignored; the icon keeps its initial value.
    case GMS_BoutonsPropres: boite.Boutons = {{mrOk, QString()}}; break;
    case GMS_Question:
    case GMS_QuestionPerte:
        boite.Icone = TypeIconeBoite::Question;
        boite.Boutons = BoutonsDe(ABoutons);
        // The default button is the one BoutonQuiGarde names, anything but the two No buttons
        // becoming mrCancel. When it names none, Defaut stays as initialised.
        if (const std::optional<TypeBoutonMessage> garde = BoutonQuiGarde(AGenre, ABoutons))
            boite.Defaut = *garde == BMS_Non ? mrNo : *garde == BMS_NonPourTous ? mrNoToAll : mrCancel;
        break;
    default: boite.Boutons = BoutonsDe(ABoutons); break;
    }
    return boite;
}

int32_t TGestionMessageSimpleStandard::Afficher(bool AAfficher, const QString& ATexte, bool, bool AAjusterLargeur,
                                                QWidget* AControle, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                                                const QString& ATitre)
{
    // A plain notice and GMS_BoutonsPropres answer as their OK button would. The other kinds,
    // error notices included, answer mrYes, so a question not shown counts as accepted.
    if (!AAfficher)
        return (AGenre == GMS_Notice || AGenre == GMS_BoutonsPropres) ? mrOk : mrYes;
    TypeBoiteMessage boite = DecrireBoiteMessageSimple(ATexte, ATitre, ABoutons, AGenre);
    boite.AjusterLargeur = AAjusterLargeur;
    boite.Controle = AControle;
    return AfficherBoiteMessage(boite);
}

int32_t TGestionMessageSimpleStandard::AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool,
                                                         TypeBoutonsMessage ABoutons, uint8_t AGenre, int32_t ADelai)
{
    // This form has no display switch, width or control: the box is shown each time, with those
    // fields as initialised.
    TypeBoiteMessage boite = DecrireBoiteMessageSimple(ATexte, ATitre, ABoutons, AGenre);
    boite.Delai = ADelai;
    return AfficherBoiteMessage(boite);
}

} // namespace orv
