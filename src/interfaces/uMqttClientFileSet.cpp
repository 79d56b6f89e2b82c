// The MQTT interface's section of project files, after the TCP client's and in its manner: the
// texts as the user typed them, in quotes; "reconnect true" appears only when the flag is set.
#include "interfaces/uMqttClient.h"
#include "projects/uFileLoader.h"

void TMqttClient::BuildFileSet(TFLSet& section)
{
    using T = TMqttClient;
    section.String<T>("broker", &T::GetBroker, &T::SetBroker)
        .String<T>("port", &T::GetBrokerPort, &T::SetBrokerPort)
        .String<T>("subscribe", &T::GetSubscribe, &T::SetSubscribe)
        .String<T>("publish", &T::GetPublish, &T::SetPublish)
        .Integer<T>("qos", &T::GetQos, &T::SetQos)
        .String<T>("clientId", &T::GetClientId, &T::SetClientId)
        .OptionalBool<T>("reconnect", &T::GetReconnect, &T::SetReconnect, false);
}
