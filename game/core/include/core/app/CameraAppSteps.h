// The camera-shake patterns' places in the application's start-up and shut-down.
#pragma once

// Installs the loading of "Saves/cameraQuake/camera_quake_data.xml" and its release at shut-down.
void installCameraAppSteps();
