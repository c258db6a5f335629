#include "userbase/CommandeFichierProfils.h"

#include "platform/stream/Stream.h"
#include "serialisation/BinaryFormatter.h"
#include "serialisation/Erreur.h"
#include "userbase/I_GestionNetBaseUtilisateurs.h"
#include "userbase/NetBaseUTI.h"

#include <QFileInfo>
#include <QScopeGuard>

namespace orv {

TCommandeFichierProfils::~TCommandeFichierProfils()
{
    RemplacerContenu(nullptr);
}

void TCommandeFichierProfils::RemplacerContenu(TMemoryStream* AContenu)
{
    TMemoryStream* ancien = FContenu;
    FContenu = AContenu;
    TObject::Free(ancien);
}

void TCommandeFichierProfils::Traiter(Ref<IResultat>& AReponse)
{
    AReponse = nullptr;
    int32_t connexion = 0;
    // Clients are refused as well: the file holds every stored password.
    if (AccesBaseUtilisateursContexte(connexion) != TypeAccesBaseUtilisateurs::ABU_Serveur) {
        AReponse = ResultatCommandeRefusee(ClassName());
        return;
    }
    Ref<IGestionNetBaseUtilisateurs> gestion = GetExtensionInterface<IGestionNetBaseUtilisateurs>();
    TNetBaseUTI* base = gestion ? gestion->GetNetBase() : nullptr;
    // The full image alone goes: a file still holding appended changes is compacted first. A
    // compaction that cannot be made leaves a file that its reader still replays whole.
    if (base != nullptr)
        (void)base->Compacter();
    TStream* flux = gestion ? gestion->GetFluxFichier() : nullptr;
    if (flux == nullptr) {
        AReponse = Ref<IResultat>(CreerRef<TErreur>(CommandeFichierProfils_RS_ProfilPasDispo()));
        return;
    }
    TObjetPossede<TMemoryStream> contenu(Creer<TMemoryStream>());
    // The open file's position belongs to the database: it is put back.
    const int64_t position = flux->GetPosition();
    {
        auto remettre = qScopeGuard([&] { flux->SetPosition(position); });
        flux->SetPosition(0);
        contenu->CopyFrom(*flux, flux->GetSize());
    }
    contenu->SetPosition(0);
    FNomFichier = QFileInfo(base != nullptr ? base->GetNomFichier() : gestion->GetNomFichier()).fileName();
    RemplacerContenu(contenu.release());
}

void TCommandeFichierProfils::TransfererModeReponse(TChampsPersistants& AChamps)
{
    TCommandeReseau::TransfererModeReponse(AChamps);
    AChamps.Champ(QStringLiteral("NomFichier"), FNomFichier);
    if (AChamps.EnTrace()) {
        AChamps.Trace(QStringLiteral("Contenu"), QString::number(FContenu ? FContenu->GetSize() : 0));
        return;
    }
    auto* formateur = dynamic_cast<IBinaryFormatter*>(AChamps.Formateur());
    if (formateur == nullptr)
        throw EArgumentException(QStringLiteral("Formateur binaire attendu"));
    if (!AChamps.EnLecture()) {
        if (FContenu == nullptr)
            RemplacerContenu(Creer<TMemoryStream>());
        formateur->WriteFlux(FContenu);
        return;
    }
    TObjetPossede<TMemoryStream> contenu(Creer<TMemoryStream>());
    formateur->ReadFlux(contenu.get());
    contenu->SetPosition(0);
    RemplacerContenu(contenu.release());
}

void InitialiserUniteCommandeFichierProfils()
{
    TObjetSerialisable::GetMetaInfoClasse(TCommandeFichierProfils::Classe());
}

} // namespace orv
