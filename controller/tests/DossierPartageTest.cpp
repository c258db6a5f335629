// The write check of the maker's shared folder at set-up: nothing asked when it is writable; on
// the desktop one question, then "Droits insuffisants" unless the rights were mended; in service
// mode the refusal at once, since nobody can answer there.

#include "controller/ApplicationOV.h"
#include "controller/tests/MessagesFactices.h"
#include "tests/support/ApplicationGuiEssai.h"

#include <gtest/gtest.h>

using namespace orv;
using namespace Qt::StringLiterals;

namespace {

TEST(DossierPartage, AskedOnlyWhenUnwritableAndRefusedUnlessMended)
{
    ApplicationGuiEssai();
    struct Cas
    {
        const char* Nom;
        bool Inscriptible;
        bool ModeService;
        // 6 is the answer that lets the rights correction run, and 7 leaves the folder as it is.
        int32_t Reponse;
        // "refused by the user" sets this to true and still expects a refusal, since after answer
        // 7 the correction is not run.
        bool CorrectionReussie;
        int Questions;
        bool Refus;
    };
    const Cas cas[] = {
        {"writable", true, false, 7, false, 0, false}, {"refused by the user", false, false, 7, true, 1, true},
        {"mended", false, false, 6, true, 1, false},   {"not mended", false, false, 6, false, 1, true},
        {"service", false, true, 6, true, 0, true},
    };
    for (const Cas& c : cas) {
        TMessagesEnregistres messages;
        messages.Gestion->Reponse = c.Reponse;
        // A copy that the correction below can change. In "mended" it starts false, answer 6 turns
        // it true, and no refusal follows.
        bool inscriptible = c.Inscriptible;
        QString dossierTeste;
        QString titreCorrection;
        // Setting a hook hands back the previous one, kept here to be put back after the call.
        const auto test = DefinirTestEcritureDossier([&](const QString& ADossier) {
            dossierTeste = ADossier;
            return inscriptible;
        });
        const auto correction = DefinirCorrectionDroitsDossier([&](const QString& ATitre, const QString&) {
            titreCorrection = ATitre;
            inscriptible = c.CorrectionReussie;
        });
        QString refus;
        try {
            TApplicationOV::VerifierDossierPartage(c.ModeService);
        } catch (const Exception& e) {
            refus = e.Message();
        }
        // Both hooks go back before the first check, because the ASSERT below can leave the test
        // at once and these lambdas refer to locals of this round.
        DefinirTestEcritureDossier(test);
        DefinirCorrectionDroitsDossier(correction);

        EXPECT_TRUE(dossierTeste.contains(u"Tramontis"_s)) << c.Nom << ": " << dossierTeste.toStdString();
        // An ASSERT, since the lines below read the first message and must not run on an empty
        // list.
        ASSERT_EQ(int(messages.Gestion->Messages.size()), c.Questions) << c.Nom;
        if (c.Questions) {
            EXPECT_TRUE(messages.Gestion->Messages[0].Texte.contains(u"\""_s + dossierTeste + u"\""_s)) << c.Nom;
            EXPECT_EQ(messages.Gestion->Messages[0].Genre, GMS_Question) << c.Nom;
        }
        EXPECT_EQ(refus, c.Refus ? u"Droits insuffisants"_s : QString()) << c.Nom;
        // The title stays empty when the correction was not called.
        EXPECT_EQ(titreCorrection, c.Reponse == 6 && !c.ModeService ? u"Attribution des droits"_s : QString()) << c.Nom;
    }
}

} // namespace
