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
    const TypeAccesBaseUtilisateurs acces = AccesBaseUtilisateursContexte(connexion);
    if (acces == TypeAccesBaseUtilisateurs::ABU_Refuse) {
        AReponse = ResultatCommandeRefusee(ClassName());
        return;
    }
    Ref<IGestionNetBaseUtilisateurs> gestion = GetExtensionInterface<IGestionNetBaseUtilisateurs>();
    TNetBaseUTI* base = gestion ? gestion->GetNetBase() : nullptr;
    if (acces == TypeAccesBaseUtilisateurs::ABU_ClientAdministrateur) {
        // A client gets a file of the same layout without its passwords, made from the running
        // tables: the running file is neither compacted nor read.
        if (base == nullptr || gestion->GetFluxFichier() == nullptr) {
            AReponse = Ref<IResultat>(CreerRef<TErreur>(CommandeFichierProfils_RS_ProfilPasDispo()));
            return;
        }
        TObjetPossede<TMemoryStream> contenu(Creer<TMemoryStream>());
        EcrireImageSansMotsDePasse(*gestion, *contenu);
        contenu->SetPosition(0);
        FNomFichier = QFileInfo(base->GetNomFichier()).fileName();
        RemplacerContenu(contenu.release());
        return;
    }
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
