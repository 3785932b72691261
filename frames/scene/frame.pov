// One eye's view of one slot of the joint's turning loop.
//
//   povray Declare=Slot=k Declare=Eye=e frame.pov    (k = 1..8, e = -1 or +1)
//
// Eye -1 is the viewer's left eye, +1 the right eye. The frame shows the
// right eye's view in its left half (crossed-eye stereo).

#version 3.7;

#include "joint.inc"

#ifndef (Slot) #declare Slot = 1; #end
#ifndef (Eye) #declare Eye = 1; #end

// Each slot turns both yokes a further 15 degrees; eight slots make the
// third of a turn after which the three-fold joint looks the same again, so
// slot 1 follows slot 8 with one more equal step. Negative turns about the
// shafts (which point into the picture) run clockwise for the viewer.
// Slot 1 starts 8 degrees on, so that no arm lies exactly in the plane of
// the shafts' bend.
#declare Slot_Step = 15;
#declare Turn = 8 - Slot_Step * (Slot - 1);

// Where the joint stands: its centre straight ahead, its bisector leaning
// from the line of sight towards the upper right, so that the cyan shaft
// comes towards the viewer at the lower left and the white one leaves at
// the upper right.
#declare Centre = <0, 0.027, 40>;
#declare Lean_Direction = vnormalize(<cos(radians(47)), sin(radians(47)), 0>);
#declare Lean = 16.5;
#declare Frame_Z = z * cos(radians(Lean)) + Lean_Direction * sin(radians(Lean));
#declare Frame_Y = Lean_Direction * cos(radians(Lean)) - z * sin(radians(Lean));
#declare Frame_X = vcross(Frame_Y, Frame_Z);
#macro To_View(P)
  (Centre + P.x * Frame_X + P.y * Frame_Y + P.z * Frame_Z)
#end

// Parallel cameras a baseline apart, each picture shifted sideways so that
// the depth Zero_Depth shows with no disparity: disparity (x in the right
// half minus x in the left half) is Stereo * (1 / Z - 1 / Zero_Depth) pixels,
// with Stereo = focal length in pixels times the baseline. Stereo and the
// zero depth are chosen for +3 pixels at the cyan end face and -1 at the
// joint centre; the white shaft is then as long as -26 pixels needs.
#declare Image_Size = 500;
#declare Focal = 5300;              // pixels
#declare Cyan_End_Depth = To_View(-Joint_Cyan_Axis * Joint_Cyan_Length).z;
#declare Stereo = 4 / (1 / Cyan_End_Depth - 1 / Centre.z);
#declare Zero_Depth = 1 / (1 / Centre.z + 1 / Stereo);
#declare White_End_Depth = 1 / (1 / Centre.z - 25 / Stereo);
#declare White_Axis_View = To_View(Joint_White_Axis) - Centre;
#declare White_Length = (White_End_Depth - Centre.z) / White_Axis_View.z;
#declare Baseline = Stereo / Focal;

#declare Eye_Position = <Eye * Baseline / 2, 0, 0>;
camera {
  perspective
  location Eye_Position
  // Only the direction aims at the zero-disparity point: right and up stay
  // square to the line of sight, so both eyes share one picture plane and
  // rows correspond exactly. (POV-Ray warns that the camera vectors are
  // not perpendicular: that is intended.)
  direction (<0, 0, Zero_Depth> - Eye_Position) * Focal / Image_Size / Zero_Depth
  right x
  up y
}

background { rgb 0 }
global_settings { assumed_gamma 1.0 }

// The key light comes from the upper left, level with the viewer, so that
// it reaches along the shafts as well as across the faces turned to the
// viewer; it is the only one that casts shadows. A weaker fill from the
// lower right keeps the shaded sides of white reading as white, and a rim
// light behind the joint at the upper right lines the far edges. Key and
// fill together bring a lit face of a full-strength colour close to, not
// past, full brightness; only the highlights clip. The background is a
// colour, not a surface, so no light ever brightens it.
light_source { <-45, 55, 0> rgb 0.95 }
light_source { <35, -15, -10> rgb 0.38 shadowless }
light_source { <30, 40, 85> rgb 0.6 shadowless }

union {
  Joint(Turn, White_Length)
  matrix < Frame_X.x, Frame_X.y, Frame_X.z,
           Frame_Y.x, Frame_Y.y, Frame_Y.z,
           Frame_Z.x, Frame_Z.y, Frame_Z.z,
           Centre.x, Centre.y, Centre.z >
}

#debug concat("Stereo ", str(Stereo, 0, 2), " zero depth ", str(Zero_Depth, 0, 3),
              " baseline ", str(Baseline, 0, 4), " white length ", str(White_Length, 0, 3), "\n")
