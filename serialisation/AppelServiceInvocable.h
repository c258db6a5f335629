#pragma once
// The call contract of invokable services. The caller's side turns a call frame into request
// bytes (the in-values in declaration order), has them carried to the far side and puts the
// answer (the out-values from the last parameter to the first, the result or status code
// last) back into the frame; the receiving side rebuilds the values from the request, calls
// the implementation and answers. Both sides need a description built from type information in
// this program: a description read from a stream never drives a call.

#include "platform/rtl/DynArray.h"
#include "platform/rtl/ResourceString.h"
#include "serialisation/I_ContexteSerialisation.h"
#include "serialisation/InfoServiceInvocable.h"

#include <QByteArray>
#include <functional>

namespace orv {

ORV_RESOURCESTRING(AppelServiceInvocable_RS_DescriptionNonLocale_S,
                   u"La description du service %1 ne vient pas de ce programme : elle ne peut pas servir à un appel")
ORV_RESOURCESTRING(AppelServiceInvocable_RS_ParametresEnTrop_SD,
                   u"Les paramètres reçus pour la méthode %2 du service %1 ne sont pas ceux qu'elle prend")
ORV_RESOURCESTRING(AppelServiceInvocable_RS_MethodeNonInvocable_SD,
                   u"La méthode %2 du service %1 ne peut pas être invoquée")

// Carries a request to the far side and answers its answer bytes.
using TypeTransportAppel =
    std::function<QByteArray(int32_t AIndiceMethode, const QByteArray& ARequete, int32_t AAutorisationsSpeciales)>;

// The description of method AIndiceMethode, checked: a method of the table after IInterface's,
// of a description built in this program. Raises otherwise.
TInfoMethodeServiceInvocable* MethodeInvocable(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode);

// Caller's side: AAppel is the frame of a call of method AIndiceMethode.
void AppelerParCadre(IInfoServiceInvocable* AInfoService, int32_t AIndiceMethode, TCadreAppel& AAppel,
                     IContexteSerialisation* AContexte, const TypeTransportAppel& ATransport);

// Receiving side: calls method AIndiceMethode of ACible (an object implementing the described
// interface) with the values of ARequete, and answers the out-values in AReponse. The values
// made for the call are released afterwards, also when the call raises. A request that holds
// less, or more, than the method's in-values raises EReadError before ACible is called.
// AStatut, when given, receives a safecall method's status code (S_OK for other methods).
void Invoquer(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
              IContexteSerialisation* AContexte, QByteArray& AReponse, const QByteArray& ARequete,
              HRESULT* AStatut = nullptr);
// The same, the out-values answered as the byte array an answer order carries.
void Invoquer(IInfoServiceInvocable* AInfoService, IInterface* ACible, int32_t AIndiceMethode,
              IContexteSerialisation* AContexte, TByteDynArray& AReponse, const QByteArray& ARequete,
              HRESULT* AStatut = nullptr);

} // namespace orv
