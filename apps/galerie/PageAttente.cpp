// Page "attente": the wait form with trace (with its gauge and button, and ending on "Fermer"),
// the progress forms with the endless gauge, the percentage and the remaining count, and the
// endless gauge stopped and at two places of its run, with its motif and with squares.

#include "Galerie.h"

#include "skin/model/KXConstantes.h"
#include "skin/widgets/KXEcranPatience.h"
#include "skin/widgets/KXGaugeInfinie.h"
#include "skin/widgets/KXHint.h"
#include "skin/widgets/KXPatience.h"

#include <chrono>
#include <memory>

using namespace orv;

namespace galerie {

namespace {

TKXbsSkinData& SkinOlive()
{
    static TKXbsSkinData olive;
    olive.SetSkinJeuxCouleurs(JeuCouleursOlive());
    return olive;
}

QImage Ecran(bool AInterruptible)
{
    std::unique_ptr<TFichePatience> f(CreerEcranPatience(&SkinOlive(), QStringLiteral("Contrôleur ORVENTA"),
                                                         QStringLiteral("Import des utilisateurs"), AInterruptible,
                                                         AInterruptible, true, false));
    for (int i = 1; i <= 4; ++i)
        f->AjouterTrace(QStringLiteral("Ligne %1 : utilisateur importé.\r\n").arg(i));
    if (!AInterruptible)
        f->AjouterTrace(KXEcranPatience_RS_FinTraitement() + QStringLiteral("\r\n"));
    return Capture(*f);
}

QImage Formulaire(uint8_t AOptions, uint32_t AValeur, const QString& AInfo = {})
{
    Ref<IProgression> p =
        CreerFichePatience(QStringLiteral("Impression de la liste des utilisateurs"), AOptions, &SkinOlive());
    p->SetValeurMax(250);
    p->SetValeur(AValeur);
    p->SetTexteInfoProgression(AInfo);
    auto* f = dynamic_cast<TKXMerePatience*>(p.get());
    f->Valeurs().Rafraichir();
    if ((AOptions & OP_JaugeInfinie) != 0) {
        // The train half-way, as a running gauge shows it.
        // Stepped by hand: the thread's own steps would make the picture depend on the moment.
        f->Jauge()->SetPeriode(std::chrono::hours(1));
        f->Jauge()->Demarrer();
        while (f->Jauge()->Position() < 60)
            f->Jauge()->Pas();
    }
    return Capture(*f);
}

QImage Jauge(bool AMotif, int APas)
{
    auto sol = SolBlanc(160, 24);
    auto* j = new TKXGaugeInfinie(sol.get());
    if (!AMotif)
        j->SetImage(QImage());
    j->SetCouleur(TColor(0x0000FF));
    j->SetChangeCouleurPicture(true);
    j->setGeometry(4, 4, 150, 16);
    if (APas >= 0) {
        j->SetPeriode(std::chrono::hours(1));
        j->Demarrer();
        while (j->Position() < 0)
            j->Pas();
        for (int i = 0; i < APas; ++i)
            j->Pas();
    }
    return Capture(*sol);
}

} // namespace

std::vector<TypeVignette> RendrePageAttente()
{
    std::vector<TypeVignette> v;
    v.push_back({QStringLiteral("ecran"), QStringLiteral("gauge et trace"), Ecran(true)});
    v.push_back({QStringLiteral("ecran"), QStringLiteral("Fermer"), Ecran(false)});
    v.push_back({QStringLiteral("patience"), QStringLiteral("jauge"), Formulaire(OP_JaugeInfinie, 0)});
    v.push_back({QStringLiteral("patience"), QStringLiteral("pourcentage"), Formulaire(OP_Pourcentage, 100)});
    v.push_back({QStringLiteral("patience"), QStringLiteral("restant"),
                 Formulaire(OP_TexteProgression | OP_Restant | OP_InfoProgression | OP_Interruption, 180,
                            QStringLiteral("Page 4 sur 6"))});
    v.push_back({QStringLiteral("jauge infinie"), QStringLiteral("arretee"), Jauge(true, -1)});
    v.push_back({QStringLiteral("jauge infinie"), QStringLiteral("position 1"), Jauge(true, 10)});
    v.push_back({QStringLiteral("jauge infinie"), QStringLiteral("position 2"), Jauge(true, 70)});
    v.push_back({QStringLiteral("jauge infinie"), QStringLiteral("carres"), Jauge(false, 40)});
    return v;
}

} // namespace galerie
