#pragma once
// Simple messages: every subsystem shows its notices, questions and errors through
// AfficherMessageSimple, which hands them to the handler on top of the stack registered in the
// extension registry. The graphical application registers the stack at set-up; a component may
// push its own handler for a while and pop it again.

#include "foundation/I_GestionMessageSimple.h"
#include "foundation/ObjetInterfacable.h"
#include "platform/rtl/ResourceString.h"

#include <vector>

namespace orv {

ORV_RESOURCESTRING(GestionMessageSimple_RS_QuestionSansAffichage_DSS,
                   u"Question sans affichage possible, réponse %d donnée d'office : %s - %s")

// The trace (TTraceSimple of this name, level 1) that receives the questions that nobody could
// answer; the program creates it where it keeps its traces.
inline constexpr char16_t NomTraceMessagesSimples[] = u"MessagesSimples";

class TPileGestionMessageSimple : public TObjetInterfacable, public IPileGestionMessageSimple
{
    ORV_CLASSE(TPileGestionMessageSimple, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IPileGestionMessageSimple, IGestionMessageSimple)
public:
    // Pushes AGestion when it is not nil.
    explicit TPileGestionMessageSimple(IGestionMessageSimple* AGestion = nullptr);

    // On an empty stack Afficher, AfficherAvecDelai and Depiler raise EListError; a nil handler
    // on top answers 6 (Afficher) or 0 (AfficherAvecDelai).
    int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur, QWidget* AControle,
                     TypeBoutonsMessage ABoutons, uint8_t AGenre, const QString& ATitre) override;
    int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer, TypeBoutonsMessage ABoutons,
                              uint8_t AGenre, int32_t ADelai) override;
    bool GetOptionGestion() override { return false; }
    void Empiler(IGestionMessageSimple* AGestion) override;
    void Depiler() override;

    int32_t Nombre() const { return int32_t(FPile.size()); }

private:
    Ref<IGestionMessageSimple> Sommet() const;

    std::vector<Ref<IGestionMessageSimple>> FPile;
};

// The registered stack, on the main thread only: nil elsewhere or when none is registered.
Ref<IPileGestionMessageSimple> GetPileGestionMessageSimple();

// Afficher of the registered stack. Without a stack (a worker thread, before set-up, a service)
// nobody can answer: a notice, or a box not to be shown, answers 6; a question answers what a
// box closed without a choice answers (No when offered, otherwise Cancel) and is written to the
// trace NomTraceMessagesSimples.
int32_t AfficherMessageSimple(bool AAfficher, const QString& ATexte, const QString& ATitre, bool ALiberer,
                              bool AAjusterLargeur, QWidget* AControle, TypeBoutonsMessage ABoutons, uint8_t AGenre);
// AfficherAvecDelai of the registered stack; without a stack, as AfficherMessageSimple.
int32_t AfficherMessageSimpleAvecDelai(const QString& ATexte, const QString& ATitre, int32_t ADelai, bool ALiberer,
                                       TypeBoutonsMessage ABoutons, uint8_t AGenre);

} // namespace orv
