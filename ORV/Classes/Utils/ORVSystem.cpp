/*
 * Asks the application for the language, or the platform while no application exists.
 */
#include "Utils/ORVSystem.h"

#include "stage/core/Application.h"

std::string ORVSystem::languageCode() {
    stage::Application* app = stage::Application::getInstance();
    return app ? app->getCurrentLanguageCode() : stage::Application::systemLanguageCode();
}
