// Page "ecrans-majauto": the automatic update's dialog offering a build, during its download,
// downloaded, and in its up-to-date mode.

#include "Galerie.h"

#include "admin/messagerie/widgets/FicheSkinMAJAuto.h"

using namespace orv;

namespace galerie {

// Captures the update dialog by driving its model, never the dialog's buttons. One model and one
// window pass through offer, download and finished in that order, so each picture builds on the
// state left by the previous calls; the up-to-date picture uses a fresh model, so no trace of the
// download remains. In both scenes the model is declared before the window built on it and
// therefore outlives it.
std::vector<TypeVignette> RendrePageEcransMajAuto()
{
    std::vector<TypeVignette> vignettes;
    auto offre = [](TModeleFicheMajAuto& AModele) {
        AModele.AfficherVersionDisponible(QStringLiteral("ORVENTA 2013"), TypeVersion({11, 0, 6, 2}));
        AModele.AfficherDateMaj(QStringLiteral("02/12/2026"), QStringLiteral("www.tramontis.fr"));
        AModele.SetUrlDetailMaj(QStringLiteral("https://www.tramontis.fr/notes"));
        AModele.Afficher();
    };
    {
        TModeleFicheMajAuto modele;
        offre(modele);
        TFicheSkinMAJAuto fiche(modele);
        vignettes.push_back({QStringLiteral("majauto"), QStringLiteral("offre"), Capture(fiche)});
        modele.AfficherTelechargement();
        modele.SurDebutTelechargement();
        // 3 MiB received out of 8, or 37.5 %, so the picture catches the transfer part-way.
        modele.SurProgression(3 * 1024 * 1024, 8 * 1024 * 1024);
        vignettes.push_back({QStringLiteral("majauto"), QStringLiteral("telechargement"), Capture(fiche)});
        modele.SurFinTelechargement();
        vignettes.push_back({QStringLiteral("majauto"), QStringLiteral("telecharge"), Capture(fiche)});
    }
    {
        TModeleFicheMajAuto modele;
        modele.SetModeAffichage(TModeleFicheMajAuto::ModeAJour);
        modele.AfficherVersionAJour(QStringLiteral("ORVENTA Réseau"), TypeVersion({11, 0, 5, 6}));
        modele.Afficher();
        TFicheSkinMAJAuto fiche(modele);
        vignettes.push_back({QStringLiteral("majauto"), QStringLiteral("a-jour"), Capture(fiche)});
    }
    return vignettes;
}

} // namespace galerie
