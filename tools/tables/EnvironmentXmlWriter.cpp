// Environment override documents.
#include "EnvironmentXmlWriter.h"

#include <tinyxml2.h>

std::string environmentXmlText(int version, const std::vector<EnvironmentXmlAttribute>& attributes) {
    tinyxml2::XMLDocument document;
    tinyxml2::XMLElement* root = document.NewElement("root");
    document.InsertEndChild(root);
    root->SetAttribute("ver", version);
    for (const EnvironmentXmlAttribute& attribute : attributes)
        root->SetAttribute(attribute.name.c_str(), attribute.value.c_str());
    tinyxml2::XMLPrinter printer;
    document.Print(&printer);
    return printer.CStr();
}

bool writeEnvironmentOverride(TableSink& sink, const std::string& name, int version,
                              const std::vector<EnvironmentXmlAttribute>& attributes) {
    return sink.addTable("Saves/FieldMap/override_env/env_" + name + ".xml", environmentXmlText(version, attributes),
                         false);
}
