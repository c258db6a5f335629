#pragma once
// A message handler that keeps what it is asked to show and answers what the test chose, put on
// top of a stack registered for the test's duration; and the product's description registered
// the same way.

#include "controller/InformationApplicationOV.h"
#include "foundation/GestionMessageSimple.h"

#include <QStringList>
#include <functional>
#include <vector>

namespace orv {

class TGestionMessagesFactice : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_CLASSE(TGestionMessagesFactice, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    struct TypeMessage
    {
        QString Texte;
        QString Titre;
        uint8_t Genre = 0;
        int32_t Delai = 0;
        TypeBoutonsMessage Boutons;
    };

    int32_t Afficher(bool, const QString& ATexte, bool, bool, QWidget*, TypeBoutonsMessage ABoutons, uint8_t AGenre,
                     const QString& ATitre) override
    {
        Messages.push_back({ATexte, ATitre, AGenre, 0, ABoutons});
        if (AuMessage)
            AuMessage(Messages.back());
        return Reponse;
    }
    int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool, TypeBoutonsMessage ABoutons,
                              uint8_t AGenre, int32_t ADelai) override
    {
        Messages.push_back({ATexte, ATitre, AGenre, ADelai, ABoutons});
        return Reponse;
    }
    bool GetOptionGestion() override { return false; }

    int32_t Reponse = 6;
    std::vector<TypeMessage> Messages;
    // Run as a box would show, for what a test looks at on the screen behind it.
    std::function<void(const TypeMessage&)> AuMessage;
};

// Registers the stack with the handler and the controller's description; takes both away.
class TMessagesEnregistres
{
public:
    TMessagesEnregistres()
    {
        Gestion = CreerRef<TGestionMessagesFactice>();
        FPile = CreerRef<TPileGestionMessageSimple>(Gestion.get());
        TSingletonDictionnaireExtensions::AjouterExtension(IPileGestionMessageSimple::IID, FPile.get());
        Information =
            CreerRef<TInformationApplicationOV>(QStringLiteral("CONTROLEUR"), false, GenreApplicationControleur);
        TSingletonDictionnaireExtensions::AjouterExtension(IInformationApplication::IID, Information.get());
    }
    ~TMessagesEnregistres()
    {
        TSingletonDictionnaireExtensions::SupprimerExtension(IInformationApplication::IID);
        TSingletonDictionnaireExtensions::SupprimerExtension(IPileGestionMessageSimple::IID);
    }
    TMessagesEnregistres(const TMessagesEnregistres&) = delete;
    TMessagesEnregistres& operator=(const TMessagesEnregistres&) = delete;

    Ref<TGestionMessagesFactice> Gestion;
    Ref<IInformationApplication> Information;

private:
    Ref<IPileGestionMessageSimple> FPile;
};

} // namespace orv
