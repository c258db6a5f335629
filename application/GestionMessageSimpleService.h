#pragma once
// The simple-message handler of the program run as a service: nobody sits before a service, so
// no box is ever shown. Each message goes to the system journal and every question takes its
// default answer at once.

#include "foundation/I_GestionMessageSimple.h"
#include "foundation/ObjetInterfacable.h"

#include <functional>

namespace orv {

class TGestionMessageSimpleService : public TObjetInterfacable, public IGestionMessageSimple
{
    ORV_CLASSE(TGestionMessageSimpleService, TObjetInterfacable)
    ORV_INTERFACES(TObjetInterfacable, IGestionMessageSimple)
public:
    // Where a message goes besides the system journal (the event journal, when the program
    // has one): the kind, the title and the text.
    using TypeJournal = std::function<void(uint8_t AGenre, const QString& ATitre, const QString& ATexte)>;

    explicit TGestionMessageSimpleService(TypeJournal AJournal = nullptr) : FJournal(std::move(AJournal)) {}

    // The default answer of the kind: 1 for the kinds 3 and 4, 6 (yes) for the others.
    int32_t Afficher(bool AAfficher, const QString& ATexte, bool ALiberer, bool AAjusterLargeur, QWidget* AControle,
                     TypeBoutonsMessage ABoutons, uint8_t AGenre, const QString& ATitre) override;
    int32_t AfficherAvecDelai(const QString& ATexte, const QString& ATitre, bool ALiberer, TypeBoutonsMessage ABoutons,
                              uint8_t AGenre, int32_t ADelai) override;
    bool GetOptionGestion() override { return false; }

    static int32_t ReponseParDefaut(uint8_t AGenre);

private:
    int32_t Journaliser(const QString& ATexte, const QString& ATitre, uint8_t AGenre);
    TypeJournal FJournal;
};

} // namespace orv
