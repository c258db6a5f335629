#pragma once
// The two publication frames of the plannings screen's right side: a planning's (data server)
// and a publication's (HTTP or web-service secondary server). Their rules and writes are the
// presenters' (admin/model/PresentateurPublicationServeur*.h); a frame lays the controls out,
// runs the in-place inputs over its fields and, after every change, shows again what the user
// base holds with the presenter's enabling table. Values are put on screen without a click, and
// the combo answers the user's choice only: showing a server never writes to it.
//
// Main thread only.

#include "admin/model/ContenuAdressesIP.h"
#include "admin/model/PresentateurPublicationServeurDonnees.h"
#include "admin/model/PresentateurPublicationServeurSecondaire.h"
#include "lists/model/ListeSelec.h"
#include "skin/widgets/KXSkinFrame.h"

#include <functional>
#include <memory>

namespace orv {

class TCadreListeSelec;
class TKXbsSkinComboBox;
class TKXbsSkinEdit;
class TKXLabel;
class TKXSkinPanel;
class TKXSkinRadioButton;

ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_NomPublication, u"Nom de publication du planning :")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_PublicationReseauInterne,
                   u"Pour une connexion directe à ce serveur de planning depuis le réseau interne")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_AccesExterieur,
                   u"Pour une connexion directe à ce serveur de planning depuis l'extérieur")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurDonnees_RS_URLPubliqueServeur,
                   u"Adresse publique (IP ou nom) du poste abritant")
ORV_RESOURCESTRING(FramePublication_RS_UneCarteReseau, u"Le poste abritant \"%s\" a une seule carte réseau")
ORV_RESOURCESTRING(FramePublication_RS_PlusieursCartesReseau, u"Le poste abritant \"%s\" a plusieurs cartes réseaux")
ORV_RESOURCESTRING(FramePublication_RS_AdresseIP, u"Adresse IP :")
ORV_RESOURCESTRING(FramePublication_RS_PortEcoute, u"Port d'écoute :")
ORV_RESOURCESTRING(FramePublication_RS_Nom, u"Nom :")
ORV_RESOURCESTRING(FramePublication_RS_EcouterSur, u"Écouter sur :")
ORV_RESOURCESTRING(FramePublication_RS_ToutesLesAdresses, u"Toutes les adresses")
ORV_RESOURCESTRING(FramePublication_RS_UniquementAdresse, u"Uniquement l'adresse :")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_LabelURLPublique, u"URL publique de \"%s\"")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_Racine, u"Racine :")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_HTTP, u"HTTP")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_HTTPS, u"HTTPS")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_ChoixProtocole, u"Choix du protocole :")
ORV_RESOURCESTRING(FrameOV_ParametresPublicationServeurSecondaire_RS_TitreAdressePublique, u"Adresse publique")

// What both frames share: the one-card and several-cards panels, the "Écouter sur" choice, the
// local addresses' list, the fields opened by a click, and the layout.
class TFramePublicationCommune : public TKXSkinFrame, public IContainerListeSelec
{
public:
    // The in-place input over a field, validated (True) or not; ATexte starts with the field's
    // text. Tests put their own answer in.
    using TSaisieChamp = std::function<bool(TKXbsSkinEdit& AEdit, int AMaxLength, QString& ATexte)>;
    TSaisieChamp Saisir;

    ~TFramePublicationCommune() override;

    // A click on a field: the mouse's release, or a test.
    void CliquerChamp(TKXbsSkinEdit& AEdit);
    TCadreListeSelec& ListeAdressesIP() const { return *FListeAdressesIP; }
    TContenuAffAdresseIP& ContenuAdressesIP() { return FContenuAdressesIP; }

    void SurChangementSelection(TListeSelec&) override {}
    void SurValidation(TListeSelec&, int32_t) override {}
    void SurModificationLigne(TListeSelec& AListe, int32_t AGenre, int32_t ALigne) override;
    void SurEdition(TListeSelec&, bool) override {}
    void AjusterTailleListe(TListeSelec&, int32_t, int32_t) override {}

protected:
    TFramePublicationCommune(QWidget* AParent, TKXbsSkinData* ASkinData, const QString& ANom);

    // The field's handler; nothing is asked of a read-only field.
    virtual void ChampClique(TKXbsSkinEdit& AEdit) = 0;
    // Everything shown again from the presenter and the user base.
    virtual void Afficher() = 0;

    TKXLabel* Libelle(QWidget* AParent, const QString& ANom, const QString& ATexte);
    TKXbsSkinEdit* Champ(QWidget* AParent, const QString& ANom);
    TKXSkinRadioButton* Radio(QWidget* AParent, const QString& ANom, const QString& ATexte);
    TKXSkinPanel* Panneau(QWidget* AParent, const QString& ANom);
    // Both radio buttons of a pair set at once, without their clicks.
    static void CocherSansClic(TKXSkinRadioButton* AOui, TKXSkinRadioButton* ANon);
    // The in-place input of a text field (ALongueur characters); True when validated.
    bool SaisirTexte(TKXbsSkinEdit& AEdit, int ALongueur, QString& ATexte);
    void AppliquerEtats(const std::vector<TypeEtatControlePublication>& AEtats);
    // The cards' captions and which of the radio buttons or labels show.
    void AfficherCartes(const QString& ANomPoste, bool ALance, bool AUneCarteVisible, bool APlusieursVisibles);
    void RemplirCombo(const QStringList& AAdresses, int32_t ASelection);
    // A radio button's click: the choice written, then everything shown again.
    void RelierRadio(TKXSkinRadioButton* ABouton, std::function<void()> AAction);
    // The cards' and the listening choices, which both presenters take alike.
    template <class TPresentateur>
    void RelierChoixReseau(TPresentateur& APresentateur);
    // The internal network's cards, fields, listening choice, enabling and list as the presenter
    // and the server's parameters have them; the caller lays out after.
    template <class TPresentateur>
    void AfficherReseauInterne(const TPresentateur& APresentateur, const TypeParametresPublication& AParametres,
                               uint32_t AServeurDonnees, uint32_t AServeurSecondaire);
    // The list attached again over the server: editable when the rule says so.
    void AttacherListe(uint32_t AServeurDonnees, uint32_t AServeurSecondaire, bool AActive, bool AEditable);
    // Places the cards' controls under ATop; answers the bottom of the internal-network panel.
    int DisposerCartes(int ATop, int ALargeur);
    void resizeEvent(QResizeEvent* AEvent) override;
    virtual void Disposer() = 0;

    TKXSkinPanel *FPanelReseauInterne, *FPanelUneCarteReseau, *FPanelPlusieursCartesReseau, *FPanelPCRListe,
        *FPanelPCRParametres;
    TKXLabel *FLabelUneCarteReseau, *FLabelPlusieursCartesReseau;
    TKXSkinRadioButton *FRBUneCarteReseau, *FRBPlusieursCartesReseau;
    TKXLabel *FLabel1CRAdresseIP, *FLabel1CRNom, *FLabel1CRPort, *FLabelPCRNom, *FLabelPCRPortEcoute,
        *FLabelPCREcouterSur;
    TKXbsSkinEdit *FEdit1CRAdresseIP, *FEdit1CRNom, *FEdit1CRPort, *FEditPCRNom, *FEditPCRPortEcoute;
    TKXSkinRadioButton *FRBPCRToutesLesAdresses, *FRBPCRUniquementAdresse;
    TKXbsSkinComboBox* FCBPCRUniquementAdresse;
    TCadreListeSelec* FListeAdressesIP;
    TContenuAffAdresseIP FContenuAdressesIP;
    // A publication's single card has a row more: its protocol.
    int FHauteurUneCarte = 80;
    // Guards the display against the handlers it would set off.
    bool FAffichage = false;
};

class TFrameParametresPublicationServeurDonnees : public TFramePublicationCommune
{
public:
    // AUtilisateur: the user logged on to the administration screens.
    TFrameParametresPublicationServeurDonnees(QWidget* AParent, TKXbsSkinData* ASkinData, uint32_t AUtilisateur);

    void Initialiser(uint32_t AServeurDonnees, TypeEtatServeur AEtat);
    TPresentateurPublicationServeurDonnees& Presentateur() { return FPresentateur; }
    // How many local addresses the controller's machine has: a running planning shows the card
    // panel that fits it. Tests put a fixed count in.
    std::function<size_t()> NombreAdressesMachine;
    // The publication name's exit: written when changed.
    void QuitterNomPublication();

protected:
    void ChampClique(TKXbsSkinEdit& AEdit) override;
    void Afficher() override;
    void Disposer() override;
    bool eventFilter(QObject* AObjet, QEvent* AEvenement) override;

private:
    TypeServeurDonnees Lire() const;

    TPresentateurPublicationServeurDonnees FPresentateur;
    uint32_t FServeurDonnees = 0;
    TypeEtatServeur FEtat = TypeEtatServeur::ES_Arrete;
    TKXSkinPanel *FPanelNomPublication, *FPanelAccesExterieur;
    TKXLabel *FLabelNomPublication, *FLabelReseauInterne, *FLabelAccesExterieur, *FLabelURLPubliqueServeur,
        *FLabelPortTCPServeur;
    TKXbsSkinEdit *FEditNomPublication, *FEditURLServeurExterne, *FEditTCPServeurExterne;
    bool FSortieNom = false;
};

class TFrameParametresPublicationServeurSecondaire : public TFramePublicationCommune
{
public:
    TFrameParametresPublicationServeurSecondaire(QWidget* AParent, TKXbsSkinData* ASkinData, uint32_t AUtilisateur);

    void Initialiser(uint32_t AServeurSecondaire, TypeEtatServeur AEtat);
    TPresentateurPublicationServeurSecondaire& Presentateur() { return FPresentateur; }

protected:
    void ChampClique(TKXbsSkinEdit& AEdit) override;
    void Afficher() override;
    void Disposer() override;

private:
    TypeServeurSecondaire Lire() const;
    void ChoisirProtocole(bool AChiffre);

    TPresentateurPublicationServeurSecondaire FPresentateur;
    uint32_t FServeurSecondaire = 0;
    TypeEtatServeur FEtat = TypeEtatServeur::ES_Arrete;
    TKXSkinPanel *FPanel1CRChoixProtocole, *FPanelPCRChoixProtocole, *FPanelAccesExterieur;
    TKXLabel *FLabelTitreConfiguration, *FLabel1CRPrefixe, *FLabelPCRPrefixe, *FLabel1CRChoixProtocole,
        *FLabelPCRChoixProtocole, *FLabelURLPublique, *FLabelAdressePublique;
    TKXbsSkinEdit *FEdit1CRPrefixe, *FEditPCRPrefixe, *FEditURLServeurExterne;
    TKXSkinRadioButton *FRB1CRHTTP, *FRB1CRHTTPS, *FRBPCRHTTP, *FRBPCRHTTPS;
};

} // namespace orv
