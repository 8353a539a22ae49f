// The main menu's tables in the data-load table: the mission and rank tables (entry 7, released
// with the mission manager) and the growth skill table (entry 32). Installing also makes the
// mission manager and the growth data the services the goals and the party data ask.
#pragma once

void installMenuDataTables(bool install);
