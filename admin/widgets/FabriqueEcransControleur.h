#pragma once
// The screens' factory the controller finds in the extension registry (registered by this
// library's unit table): the graphical set-up of the application (skinned messages, form
// assistant, wait hook, image cache, hints), the wait window of AfficherMessage, the lock
// button's attachment, and the closing of the other windows before a deferred lock.

#include "controller/I_EcransControleur.h"

#include <QPointer>
#include <functional>
#include <memory>

class QWidget;

namespace orv {

class THintManager;
class TFichePatience;

class TFabriqueEcransControleur : public TObjetInterfacable, public IFabriqueEcransControleur
{
    ORV_CLASSE(TFabriqueEcransControleur, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IFabriqueEcransControleur)
public:
    TFabriqueEcransControleur();
    ~TFabriqueEcransControleur() override;

    void InitialiserGraphique() override;
    void RecenserGestionSkin() override;
    void DemarrerGraphique() override;
    void AfficherMessagesEnAttente() override;
    void FinaliserGraphique() override;
    void AfficherMessage(const QString& ATitre, const QString& AMessage) override;
    Ref<IFenetrePrincipaleControleur> CreerFenetrePrincipale() override;
    void AttacherBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou, QWidget* ABouton, bool AAvecPanneau,
                              bool AAjusterParent) override;
    void MettreAJourBoutonVerrou(IVerrouillageAdministrationAuthentification* AVerrou, QWidget* ABouton) override;
    bool FermerFenetresEtTerminerSaisie(QWidget* AFicheAGarder) override;
    Ref<IInterface> GestionSkinTemporaire() override;

    // The window a lock keeps when none is named (the main window once it exists).
    void SetFenetrePrincipale(QWidget* AFenetre) { FFenetrePrincipale = AFenetre; }
    THintManager* HintManager() const { return FHints.get(); }

    // Whether a person can see the boxes: not on the offscreen platform a service and the
    // child-process tests draw on, where a box would wait for a click that never comes.
    std::function<bool()> EcranVisible;
    // Where a waiting box goes when nobody can see it: the standard error by default, as every
    // message of a run without screens.
    std::function<void(const QString& ATitre, const QString& ATexte)> EcrireMessageNonAffiche;

private:
    // The waiting boxes told through EcrireMessageNonAffiche, and gone from the queue.
    void EcrireMessagesEnAttente();

    std::unique_ptr<THintManager> FHints;
    QPointer<QWidget> FFenetrePrincipale;
    bool FGraphique = false;
};

// The wait window of AfficherMessage, shown and not yet waiting: the edition's name in its band,
// the title in its text panel, the message and a line break in its trace.
TFichePatience* CreerFenetreAfficherMessage(const QString& ATitre, const QString& AMessage);

// The registered factory as this library made it; nil when another stands in its place.
TFabriqueEcransControleur* FabriqueEcransControleur();

} // namespace orv
