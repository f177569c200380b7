/*
 * Maps an ATA attribute id to the name stored in SmartAttribute.name; parse_ata_smart calls it
 * once for each slot with a nonzero id.
 */
#include "smart_attribute_name.hpp"

namespace dm {

std::string_view smart_attribute_name(uint8_t id) {
  // Ids missing from the switch, including gaps such as 6 or 13, fall to the default.
  switch (id) {
    case 1: return "Raw_Read_Error_Rate";
    case 2: return "Throughput_Performance";
    case 3: return "Spin_Up_Time";
    case 4: return "Start_Stop_Count";
    case 5: return "Reallocated_Sector_Ct";
    case 7: return "Seek_Error_Rate";
    case 8: return "Seek_Time_Performance";
    case 9: return "Power_On_Hours";
    case 10: return "Spin_Retry_Count";
    case 11: return "Calibration_Retry_Count";
    case 12: return "Power_Cycle_Count";
    case 171: return "Program_Fail_Count";
    case 172: return "Erase_Fail_Count";
    case 173: return "Wear_Leveling_Count";
    // 173 and 177 share one name, so a name does not identify an id; the lookups in
    // parse_ata_smart go by id.
    case 177: return "Wear_Leveling_Count";
    case 183: return "Runtime_Bad_Block";
    case 184: return "End-to-End_Error";
    case 187: return "Reported_Uncorrect";
    case 188: return "Command_Timeout";
    case 189: return "High_Fly_Writes";
    // Both 190 and 194 can supply the temperature: parse_ata_smart reads 194 and falls back to 190
    // only when 194 is absent.
    case 190: return "Airflow_Temperature_Cel";
    case 191: return "G-Sense_Error_Rate";
    case 192: return "Power-Off_Retract_Count";
    case 193: return "Load_Cycle_Count";
    case 194: return "Temperature_Celsius";
    case 195: return "Hardware_ECC_Recovered";
    case 196: return "Reallocated_Event_Count";
    case 197: return "Current_Pending_Sector";
    case 198: return "Offline_Uncorrectable";
    case 199: return "UDMA_CRC_Error_Count";
    case 200: return "Multi_Zone_Error_Rate";
    case 231: return "SSD_Life_Left";
    case 233: return "Media_Wearout_Indicator";
    case 240: return "Head_Flying_Hours";
    case 241: return "Total_LBAs_Written";
    case 242: return "Total_LBAs_Read";
    // Every unlisted id gets this name, so the result is never empty.
    default: return "Unknown_Attribute";
  }
}

}  // namespace dm
